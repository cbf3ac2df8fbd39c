#pragma once

// What the play widgets need to run the shipped scripts in tests: the staged data's images and
// sounds by the names the asset catalogue registers.
#include "controls/ControlCommands.h"
#include "data/TableExpressionHost.h"
#include "data/XMLParser.h"
#include "gfx/ImageCodecs.h"
#include "gfx/ImageSurface.h"
#include "script/AnimationEnvironment.h"
#include "script/AnimationStats.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace glimmora {

// Images and sounds as the catalogue registers them (read from properties/assets.xml of the
// working folder); images are read from the staged files when a script first asks for one, and
// every name the catalogue does not know is kept.
class ShippedPlayHost : public zintra::TableExpressionHost {
public:
    explicit ShippedPlayHost(zintra::AnimationTable& table) : table_(table) {
        zintra::XMLParser parser;
        if (!parser.OpenSource("properties/assets.xml")) {
            return;
        }
        zintra::XmlItem item;
        while (parser.ReadItem(item)) {
            if (item.kind != zintra::XmlItemKind::StartTag) {
                continue;
            }
            const std::string& name = item.attributes["name"];
            if (item.value == "image") {
                auto count = [&](const char* attribute) {
                    return item.attributes.count(attribute) != 0 ? std::stoi(item.attributes[attribute]) : 1;
                };
                images_[name] = {item.attributes["path"] + "/" + name + ".png", count("cols"), count("rows")};
            } else if (item.value == "sound") {
                sounds_.insert(name);
            }
        }
    }

    bool AnimationExists(const std::string& name) override { return table_.Exists(name); }
    zintra::ExtendedPropertyInterface* FindImage(const std::string& name) override {
        auto loaded = loaded_.find(name);
        if (loaded != loaded_.end()) {
            return loaded->second.get();
        }
        auto registered = images_.find(name);
        if (registered == images_.end()) {
            unknownImages.insert(name);
            return nullptr;
        }
        std::unique_ptr<zintra::ImageData> data = zintra::ReadPng(registered->second.file);
        if (!data) {
            unknownImages.insert(name + " (not built)");
            return nullptr;
        }
        auto image = std::make_unique<zintra::ImageSurface>();
        image->SetName(name);
        image->SetCellGrid(registered->second.cols, registered->second.rows);
        image->SetPixels(true, data->pixels.data(), data->width, data->height);
        return (loaded_[name] = std::move(image)).get();
    }
    int SoundId(const std::string& name) override {
        if (sounds_.count(name) == 0) {
            unknownSounds.insert(name);
            return -1;
        }
        return 1;
    }

    std::set<std::string> unknownImages;
    std::set<std::string> unknownSounds;

private:
    struct Registered {
        std::string file;
        int cols = 1;
        int rows = 1;
    };
    zintra::AnimationTable& table_;
    std::map<std::string, Registered> images_;
    std::map<std::string, std::unique_ptr<zintra::ImageSurface>> loaded_;
    std::set<std::string> sounds_;
};

class ShippedEnvironment : public zintra::AnimationEnvironment {
public:
    using AnimationEnvironment::AnimationEnvironment;
    const zintra::CommandTable& Commands() const override { return zintra::StandardCommandTable(); }
    zintra::RenderDevice* Device() override { return device; }
    zintra::RenderDevice* device = nullptr; // borrowed, for widgets that draw pictures of their own
};

} // namespace glimmora
