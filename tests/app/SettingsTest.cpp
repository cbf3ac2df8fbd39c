/*
 * Runs the settings code against real files in a temporary folder. A test names the data folder,
 * starts or writes the settings through TestApp, then checks the file's text or the values a
 * second app reads from it. The folder has to be set before StartSettings, which reads the file
 * and then writes it back with the in-progress mark. The last test covers the key-value file that
 * stands in for the registry.
 */
#include "TestApp.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps line ends as written, so texts can be compared byte for byte. A file that
// can't be opened gives an empty string.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class SettingsFile : public ::testing::Test {
protected:
    std::string Folder() const { return folder_.Path().string() + "/data/"; }
    std::filesystem::path File() const { return folder_.Path() / "data" / "settings.xml"; }

    // The test framework builds a new fixture for each test, so no test sees another's files.
    TempFolder folder_;
};

TEST_F(SettingsFile, FirstRunWritesTheDefaultsMarkedAsInProgress) {
    TestApp app;
    app.SetApplicationDataFolder(Folder());
    app.StartSettings();
    // The whole layout is compared, spaces before line breaks included. The empty second line is
    // the place of the vol- attributes when context volumes are set.
    EXPECT_EQ(ReadText(File()), "<settings version=\"0\" sfx=\"85\" mouse-speed=\"0\" \n"
                                "\n"
                                "windowed=\"1\" stretch-screen=\"0\" preferred-x=\"-1\" preferred-y=\"-1\" \n"
                                "wait-for-vsync=\"0\" in-progress=\"1\" custom-cursors=\"0\"/>\n");

    app.Shutdown();
    EXPECT_NE(ReadText(File()).find("in-progress=\"0\""), std::string::npos) << "a clean end clears the mark";
    // Looks at each entry in the folder, so a leftover from writing would fail under its own name.
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path() / "data")) {
        EXPECT_EQ(entry.path().filename(), "settings.xml") << "no temporary file is left behind";
    }
}

TEST_F(SettingsFile, AScreenSaverDoesNotMarkItsRun) {
    TestApp app;
    app.SetScreenSaver(true);
    app.SetApplicationDataFolder(Folder());
    app.StartSettings();
    // No file appears at all, which is stricter than a file with the mark off.
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(SettingsFile, ValuesComeBackFromTheFile) {
    {
        TestApp app;
        app.SetApplicationDataFolder(Folder());
        app.SetDataVersion(7);
        // As a double, 0.29 x 100 is 28.999999999999996, so the writer has to round to store 29.
        app.SetSoundVolume(0.29);
        app.SetStoredMouseSpeed(14);
        // Loses its half on the way: written as 42.5, read as the integer 42, so it returns as
        // 0.42.
        app.SetContextVolume("music", 0.425);
        app.SetContextVolume("ambience", 1.0);
        app.SetWindowed(false);
        app.SetStretch(true);
        app.SetPreferredPosition(120, 80);
        app.SetVsync(true);
        app.SetCustomCursors(true);
        app.WriteSettings();
    }
    std::string text = ReadText(File());
    // The contexts come out sorted by name, although music was set first, and a whole number has
    // no decimals.
    EXPECT_NE(text.find("\nvol-ambience=\"100\" vol-music=\"42.5\" \n"), std::string::npos) << text;
    EXPECT_NE(text.find("sfx=\"29\""), std::string::npos) << "0.29 x 100 must not truncate to 28: " << text;

    // A second app stands for the next run. The stored values differ from the first-run defaults,
    // so an attribute that was skipped would show.
    TestApp app;
    app.SetApplicationDataFolder(Folder());
    app.StartSettings();
    EXPECT_EQ(app.DataVersion(), 7);
    EXPECT_DOUBLE_EQ(app.SoundVolume(), 0.29);
    EXPECT_EQ(app.MouseSpeed(), 14);
    EXPECT_DOUBLE_EQ(app.ContextVolume("music"), 0.42) << "read back through the integer reader";
    EXPECT_DOUBLE_EQ(app.ContextVolume("ambience"), 1.0);
    EXPECT_FALSE(app.IsWindowed());
    EXPECT_TRUE(app.StretchMode());
    EXPECT_EQ(app.PreferredX(), 120);
    EXPECT_EQ(app.PreferredY(), 80);
    EXPECT_TRUE(app.WaitForVsync());
    EXPECT_TRUE(app.CustomCursors());
}

TEST_F(SettingsFile, ReadsWhatAPersonMightWriteByHand) {
    TempFolder::Write(File(), "<?xml version=\"1.0\"?>\n<!-- mine -->\n"
                              "<settings sfx=\"50\" windowed=\"true\" preferred-x=\"30\" vol-music=\"30\" "
                              "vol-=\"90\" custom-cursors=\"yes\"/>\n");
    TestApp app;
    app.SetApplicationDataFolder(Folder());
    app.StartSettings();
    EXPECT_DOUBLE_EQ(app.SoundVolume(), 0.5);
    EXPECT_TRUE(app.IsWindowed());
    EXPECT_EQ(app.PreferredX(), 30);
    // Differs from the first-run default of -1: once a file exists, an absent number isn't
    // replaced by the default.
    EXPECT_EQ(app.PreferredY(), 0) << "a missing number reads as 0";
    EXPECT_DOUBLE_EQ(app.ContextVolume("music"), 0.3);
    EXPECT_TRUE(app.Audio().ContextVolumes().count("") == 0) << "\"vol-\" alone names no context";
    EXPECT_FALSE(app.CustomCursors()) << "only \"true\" and \"1\" are true";
    EXPECT_TRUE(app.reports.empty());
}

TEST_F(SettingsFile, ABrokenFileIsReportedAndRewrittenWhole) {
    // The inner tag is never closed, so the closing settings tag doesn't match.
    TempFolder::Write(File(), "<settings sfx=\"40\"><oops></settings>");
    TestApp app;
    app.SetApplicationDataFolder(Folder());
    app.StartSettings();
    // TestApp's FatalError just records the text, so the start carries on and reaches the rewrite
    // checked below.
    ASSERT_EQ(app.reports.size(), 1u);
    EXPECT_NE(app.reports[0].find(" in File '"), std::string::npos) << app.reports[0];
    EXPECT_NE(ReadText(File()).find("in-progress=\"1\""), std::string::npos) << "rewritten whole";
}

TEST_F(SettingsFile, RegistryTextsGoToAKeyValueFile) {
    TestApp app;
    app.SetApplicationDataFolder(Folder());
    EXPECT_FALSE(app.WriteRegistryText("Test3D\\RuntimeError", "x"))
        << "no registry name: nothing is written";
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "data" / "registry.txt"));

    // The slash at the end is dropped and the inner one kept, as the expected keys show.
    app.SetRegistryName("Quivon/Glimmora7/");
    EXPECT_TRUE(app.WriteRegistryText("Test3D\\RuntimeError", "first"));
    // An entry takes one line, so the line break in the value is stored as a space.
    EXPECT_TRUE(app.WriteRegistryText("Name", "a\nb"));
    EXPECT_TRUE(app.WriteRegistryText("Test3D\\RuntimeError", "second"));
    // Writing a key again replaces its line, and the lines are sorted by key: Name comes first
    // though it was written later.
    EXPECT_EQ(ReadText(folder_.Path() / "data" / "registry.txt"),
              "SOFTWARE\\Quivon/Glimmora7\\Name=a b\n"
              "SOFTWARE\\Quivon/Glimmora7\\Test3D\\RuntimeError=second\n");
}

} // namespace
