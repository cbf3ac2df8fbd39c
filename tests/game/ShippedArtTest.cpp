// The interface art the build ships: every image the asset catalogue registers exists in the
// staged data with the size and cell grid content/art/README.md gives it, and the world map
// agrees with the set positions.
#include "data/XMLParser.h"
#include "gfx/ImageCodecs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kData = GLIMMORA_BINARY_DIR "/data/";

struct Listed {
    int width = 0;
    int height = 0;
    int cols = 0;
    int rows = 0;
    std::string path; // the catalogue's folder, "images" or a dynamic folder under it
};

// The image tables of the art notes: "| `Name` | W x H | C x R | ...".
std::map<std::string, Listed> ReadArtTable() {
    std::map<std::string, Listed> table;
    for (const char* file : {"README.md", "PLAY_WIDGETS.md"}) {
        std::ifstream in(std::string(GLIMMORA_SOURCE_DIR "/content/art/") + file);
        const std::regex row(R"(^\| `([^`]+)` \| (\d+) x (\d+) \| (\d+) x (\d+) \|)");
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            if (std::regex_search(line, m, row)) {
                table[m[1]] = {std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), ""};
            }
        }
    }
    return table;
}

struct Catalogue {
    std::map<std::string, Listed> images; // cols, rows and path only
    std::map<std::string, std::string> aliases;
    std::set<std::string> dynamicFolders;
    bool read = false;
};

Catalogue ReadCatalogue(const std::string& path) {
    Catalogue catalogue;
    zintra::XMLParser parser;
    if (!parser.OpenSource(path)) {
        return catalogue;
    }
    zintra::XmlItem item;
    while (parser.ReadItem(item)) {
        if (item.kind != zintra::XmlItemKind::StartTag) {
            continue;
        }
        auto attribute = [&](const char* name, const std::string& fallback) {
            auto found = item.attributes.find(name);
            return found == item.attributes.end() ? fallback : found->second;
        };
        if (item.value == "image") {
            catalogue.images[attribute("name", "")] = {0, 0, std::stoi(attribute("cols", "1")),
                                                       std::stoi(attribute("rows", "1")),
                                                       attribute("path", "")};
        } else if (item.value == "dynamic") {
            catalogue.dynamicFolders.insert(attribute("path", ""));
        } else if (item.value == "alias" && item.attributes.count("image") != 0) {
            catalogue.aliases[attribute("name", "")] = attribute("image", "");
        }
    }
    catalogue.read = true;
    return catalogue;
}

class ShippedArt : public ::testing::Test {
protected:
    void SetUp() override {
        table_ = ReadArtTable();
        catalogue_ = ReadCatalogue(kData + "properties/assets.xml");
        ASSERT_TRUE(catalogue_.read);
        ASSERT_FALSE(table_.empty());
    }
    std::map<std::string, Listed> table_;
    Catalogue catalogue_;
};

TEST_F(ShippedArt, EveryRegisteredImageIsBuiltAsListed) {
    for (const auto& [name, registered] : catalogue_.images) {
        SCOPED_TRACE(name);
        auto listed = table_.find(name);
        ASSERT_NE(listed, table_.end()) << "not listed in content/art/README.md";
        std::unique_ptr<zintra::ImageData> image =
            zintra::ReadPng(kData + registered.path + "/" + name + ".png");
        ASSERT_NE(image, nullptr) << "not built";
        EXPECT_EQ(image->width, listed->second.width);
        EXPECT_EQ(image->height, listed->second.height);
        EXPECT_EQ(registered.cols, listed->second.cols);
        EXPECT_EQ(registered.rows, listed->second.rows);
        EXPECT_EQ(image->width % registered.cols, 0) << "cells of unequal width";
        EXPECT_EQ(image->height % registered.rows, 0) << "cells of unequal height";
    }
}

TEST_F(ShippedArt, EveryListedImageIsRegistered) {
    for (const auto& [name, listed] : table_) {
        EXPECT_EQ(catalogue_.images.count(name), 1u) << name << " is listed but not in assets.xml";
    }
}

TEST_F(ShippedArt, AliasesNameRegisteredImages) {
    for (const auto& [alias, target] : catalogue_.aliases) {
        EXPECT_EQ(catalogue_.images.count(target), 1u) << alias << " -> " << target;
    }
}

// The play screen and the grid look their art up by formatted names: each grid size needs all.
TEST_F(ShippedArt, EveryGridSizeHasItsBoardArt) {
    const char* patterns[] = {"Grid%d_ipad",           "Grid%d_V_ipad",           "G%dTileHighlight_ipad",
                              "G%dMarkHighlight_ipad", "G%dCursorHighlight_ipad", "SmallGrid%d_glimmora7"};
    for (int size : {5, 10, 15, 20}) {
        for (const char* pattern : patterns) {
            char name[64];
            std::snprintf(name, sizeof name, pattern, size);
            EXPECT_EQ(catalogue_.images.count(name), 1u) << name;
        }
    }
}

// The set loading screen loads the images whose path holds the set's name key, and the scripts show
// the picture named KEY_background: every set needs one, on demand, where that filter finds it.
TEST_F(ShippedArt, EverySetHasABackdropItsLoadingScreenFinds) {
    zintra::XMLParser parser;
    ASSERT_TRUE(parser.OpenSource(kData + "properties/sets7.xml"));
    zintra::XmlItem item;
    int checked = 0;
    while (parser.ReadItem(item)) {
        if (item.kind != zintra::XmlItemKind::StartTag || item.value != "set") {
            continue;
        }
        const std::string key = item.attributes["name"];
        SCOPED_TRACE(key);
        auto image = catalogue_.images.find(key + "_background");
        ASSERT_NE(image, catalogue_.images.end()) << "no backdrop registered";
        const std::string path = image->second.path + "/" + image->first;
        EXPECT_NE(path.find(key), std::string::npos);
        EXPECT_EQ(catalogue_.dynamicFolders.count(image->second.path), 1u) << "not loaded on demand";
        ++checked;
    }
    EXPECT_EQ(checked, 17);
}

// Art in a dynamic folder loads only with a group: the set loading screen's takes the set
// backdrops (images/sets, checked above), the play screen's every other registered path that holds
// the platform tag.
TEST_F(ShippedArt, DynamicArtIsInItsGroup) {
    ASSERT_FALSE(catalogue_.dynamicFolders.empty());
    int dynamic = 0;
    for (const auto& [name, image] : catalogue_.images) {
        const std::string& path = image.path;
        for (const std::string& folder : catalogue_.dynamicFolders) {
            if (folder != "images/sets" && (path + "/").find(folder + "/") != std::string::npos) {
                EXPECT_NE((path + "/" + name).find("ipad"), std::string::npos) << name << " in " << path;
                ++dynamic;
            }
        }
    }
    EXPECT_GT(dynamic, 0);
}

// Every story set's map button must stand on land, so the map and the set positions must use
// the same projection.
TEST_F(ShippedArt, StorySetsStandOnLand) {
    std::unique_ptr<zintra::ImageData> map = zintra::ReadPng(kData + "images/WorldMap.png");
    ASSERT_NE(map, nullptr);
    zintra::XMLParser parser;
    ASSERT_TRUE(parser.OpenSource(kData + "properties/sets7.xml"));
    zintra::XmlItem item;
    int checked = 0;
    while (parser.ReadItem(item)) {
        if (item.kind != zintra::XmlItemKind::StartTag || item.value != "set" ||
            item.attributes.count("x") == 0) {
            continue;
        }
        int x = std::stoi(item.attributes["x"]);
        int y = std::stoi(item.attributes["y"]);
        // Land is warm (red above blue), the sea is blue; small islands get a few pixels' slack.
        bool land = false;
        for (int dy = -4; dy <= 4 && !land; ++dy) {
            for (int dx = -4; dx <= 4 && !land; ++dx) {
                int px = x + dx;
                int py = y + dy;
                if (px >= 0 && py >= 0 && px < map->width && py < map->height) {
                    uint32_t argb = map->pixels[static_cast<size_t>(py) * map->width + px];
                    land = ((argb >> 16) & 0xFF) > (argb & 0xFF);
                }
            }
        }
        EXPECT_TRUE(land) << item.attributes["name"] << " at " << x << ", " << y << " is in the sea";
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

} // namespace
