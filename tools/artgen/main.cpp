// artgen: draws the game's tabular and board art by code into OUT/images.
//
//   artgen --out DIR
//       for every board size W: GridW_ipad, GridW_V_ipad, TileW_ipad (tile states), the three
//       drag highlights GWTileHighlight_ipad, GWMarkHighlight_ipad, GWCursorHighlight_ipad, and
//       the thumbnail SmallGridW_glimmora7; then the clue digit table GridNumbers.
//       The play widgets' art goes into OUT/images/play_ipad, the folder the play screen's asset
//       group loads: TileMissW_ipad per board size, TrailOrb_ipad, TrailMistake_ipad, BulbGlow_ipad
//       and ExplosionBurst_ipad; the twinkle Sparkle, which the puzzle selection shows too, goes
//       into OUT/images.
//       Exits 1 when a file cannot be written.
#include "GridArt.h"
#include "PlayArt.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace artgen;

namespace {

// The art names carry the device tag and the game key the game formats into them.
constexpr const char* kDevice = "ipad";
constexpr const char* kGameKey = "glimmora7";

} // namespace

int main(int argc, char** argv) {
    std::string out;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--out") {
            out = argv[i + 1];
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: artgen --out DIR\n");
        return 2;
    }
    std::string folder = out + "/images/";
    std::string playFolder = folder + "play_" + kDevice + "/";
    std::error_code error;
    std::filesystem::create_directories(playFolder, error);

    bool ok = true;
    auto saveIn = [&](const std::string& where, const Canvas& canvas, const std::string& name) {
        if (!canvas.SavePng(where + name + ".png")) {
            std::fprintf(stderr, "artgen: cannot write %s%s.png\n", where.c_str(), name.c_str());
            ok = false;
        }
    };
    auto save = [&](const Canvas& canvas, const std::string& name) { saveIn(folder, canvas, name); };
    auto savePlay = [&](const Canvas& canvas, const std::string& name) { saveIn(playFolder, canvas, name); };
    for (const BoardGeometry& board : Boards()) {
        std::string w = std::to_string(board.size);
        std::string device = std::string("_") + kDevice;
        save(DrawBoard(board), "Grid" + w + device);
        save(DrawBoardSide(board), "Grid" + w + "_V" + device);
        save(DrawTileStates(board), "Tile" + w + device);
        save(DrawHighlight(board, Highlight::Tile), "G" + w + "TileHighlight" + device);
        save(DrawHighlight(board, Highlight::Mark), "G" + w + "MarkHighlight" + device);
        save(DrawHighlight(board, Highlight::Cursor), "G" + w + "CursorHighlight" + device);
        save(DrawSmallGrid(board.size), "SmallGrid" + w + "_" + kGameKey);
        savePlay(DrawTileMiss(board), "TileMiss" + w + device);
    }
    save(DrawGridNumbers(), "GridNumbers");
    std::string device = std::string("_") + kDevice;
    savePlay(DrawTrailOrb(TrailKind::Reveal), "TrailOrb" + device);
    savePlay(DrawTrailOrb(TrailKind::Mistake), "TrailMistake" + device);
    savePlay(DrawBulbGlow(), "BulbGlow" + device);
    savePlay(DrawBurst(), "ExplosionBurst" + device);
    save(DrawSparkle(), "Sparkle");
    return ok ? 0 : 1;
}
