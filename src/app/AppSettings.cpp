// settings.xml, the volumes it keeps, and the key=value store that stands in for a registry.
#include "app/ZintraAppBase.h"

#include "pak/PakFiles.h"
#include "platform/System.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace zintra {

namespace {

const char kSettingsFile[] = "settings.xml";
const char kRegistryFile[] = "registry.txt";
const char kVolumePrefix[] = "vol-";

// A volume as a percentage with up to six significant digits and no trailing zeros: 85, 42.5.
std::string Percent(double volume) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", volume * 100.0);
    return text;
}

} // namespace

std::string ZintraAppBase::SettingsText() const {
    std::string volumes;
    for (const auto& [context, volume] : audio_.ContextVolumes()) {
        volumes += kVolumePrefix + context + "=\"" + Percent(volume) + "\" ";
    }
    // The effect volume is rounded, not truncated: 0.29 would otherwise come back as 0.28 and
    // creep down by a percent on every run.
    const int sfx = static_cast<int>(std::lround(audio_.GetSoundVolume() * 100.0));
    std::vector<char> text(volumes.size() + 512);
    std::snprintf(text.data(), text.size(),
                  "version=\"%d\" sfx=\"%d\" mouse-speed=\"%d\" \n%s\nwindowed=\"%d\" stretch-screen=\"%d\" "
                  "preferred-x=\"%d\" preferred-y=\"%d\" \nwait-for-vsync=\"%d\" in-progress=\"%d\" "
                  "custom-cursors=\"%d\"",
                  dataVersion_, sfx, mouseSpeed_, volumes.c_str(), windowed_ ? 1 : 0, stretchMode_ ? 1 : 0,
                  preferredX_, preferredY_, waitForVsync_ ? 1 : 0, runInProgress_ ? 1 : 0,
                  customCursors_ ? 1 : 0);
    return text.data();
}

void ZintraAppBase::ReadSettings() {
    settingsRead_ = true;
    if (appDataFolder_.empty()) {
        return;
    }
    const std::string path = appDataFolder_ + kSettingsFile;
    // A first run has no file: the defaults stay and nothing is reported.
    PakFileHandle probe(FOpen(path, "rb"));
    if (probe == nullptr) {
        return;
    }
    probe.reset();
    LoadXml(path);
}

void ZintraAppBase::OnStartTag(const std::string& name) {
    if (name != "settings") {
        return;
    }
    dataVersion_ = AttrInt("version");
    SetSoundVolume(AttrInt("sfx") / 100.0);
    mouseSpeed_ = AttrInt("mouse-speed");
    windowed_ = AttrBool("windowed");
    stretchMode_ = AttrBool("stretch-screen");
    preferredX_ = AttrInt("preferred-x");
    preferredY_ = AttrInt("preferred-y");
    waitForVsync_ = AttrBool("wait-for-vsync");
    AttrBool("in-progress"); // a run that did not end cleanly is not acted on
    const size_t prefixLength = sizeof(kVolumePrefix) - 1;
    for (const auto& [attribute, text] : current.attributes) {
        if (attribute.size() > prefixLength && attribute.compare(0, prefixLength, kVolumePrefix) == 0) {
            SetContextVolume(attribute.substr(prefixLength), AttrInt(attribute) / 100.0);
        }
    }
    SetCustomCursors(AttrBool("custom-cursors"));
}

void ZintraAppBase::WriteSettings() {
    if (appDataFolder_.empty()) {
        return;
    }
    // Failures are not reported: the game runs on with the settings it has.
    platform::WriteFileAtomically(appDataFolder_ + kSettingsFile, "<settings " + SettingsText() + "/>\n");
}

void ZintraAppBase::ReadSettingsAtStart() {
    ReadSettings();
    if (!isScreenSaver_) {
        runInProgress_ = true;
        WriteSettings();
    }
}

bool ZintraAppBase::WriteRegistryText(const std::string& valuePath, const std::string& text) {
    if (registryName_.empty() || appDataFolder_.empty()) {
        return false;
    }
    std::string key = "SOFTWARE\\" + registryName_;
    if (key.back() == '\\' || key.back() == '/') {
        key.pop_back();
    }
    std::string valueName = valuePath;
    size_t split = valuePath.rfind('\\');
    if (split != std::string::npos) {
        key += "\\" + valuePath.substr(0, split);
        valueName = valuePath.substr(split + 1);
    }
    // One "key\name=text" line per value; line breaks in the text would start a new entry.
    std::string entry = key + "\\" + valueName;
    std::string value = text;
    for (char& c : value) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    const std::string path = appDataFolder_ + kRegistryFile;
    std::string kept;
    if (std::optional<std::string> old = ReadWholeFile(path)) {
        std::istringstream lines(*old);
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.compare(0, entry.size() + 1, entry + "=") != 0) {
                kept += line + "\n";
            }
        }
    }
    return platform::WriteFileAtomically(path, kept + entry + "=" + value + "\n");
}

} // namespace zintra
