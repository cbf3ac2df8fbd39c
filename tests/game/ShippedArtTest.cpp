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
                table[m[1]] = {std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
            }
        }
    }
    return table;
}

struct Catalogue {
    std::map<std::string, Listed> images; // cols and rows only
    std::map<std::string, std::string> paths;
    std::map<std::string, std::string> aliases;
    std::vector<std::string> dynamicFolders;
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
                                                       std::stoi(attribute("rows", "1"))};
            catalogue.paths[attribute("name", "")] = attribute("path", "");
        } else if (item.value == "dynamic") {
            catalogue.dynamicFolders.push_back(attribute("path", ""));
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
            zintra::ReadPng(kData + catalogue_.paths[name] + "/" + name + ".png");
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

// Art in a dynamic folder loads only with the play screen's group, which takes every registered
// path that holds the platform tag.
TEST_F(ShippedArt, DynamicArtIsInThePlayGroup) {
    ASSERT_FALSE(catalogue_.dynamicFolders.empty());
    int dynamic = 0;
    for (const auto& [name, path] : catalogue_.paths) {
        for (const std::string& folder : catalogue_.dynamicFolders) {
            if ((path + "/").find(folder + "/") != std::string::npos) {
                EXPECT_NE(path.find("ipad"), std::string::npos) << name << " in " << path;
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
