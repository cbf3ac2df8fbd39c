// soundgen: synthesizes the game's sound effects from text recipes into WAV files.
#include "Recipe.h"
#include "Synth.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Goes to stderr so that the names printed by --list stay alone on stdout.
void PrintUsage() {
    std::fprintf(stderr, "usage: soundgen --out FOLDER RECIPE.txt...\n"
                         "  writes FOLDER/NAME.wav for every sound of every recipe file\n"
                         "  soundgen --list RECIPE.txt...   prints the sound names\n");
}

} // namespace

int main(int argc, char** argv) {
    std::string outFolder;
    bool list = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // As the last argument --out has no folder to take, so it falls through to the usage text,
        // as do unknown options and empty arguments.
        if (arg == "--out" && i + 1 < argc) {
            outFolder = argv[++i];
        } else if (arg == "--list") {
            list = true;
        } else if (!arg.empty() && arg[0] != '-') {
            files.push_back(arg);
        } else {
            PrintUsage();
            // Exit code 2 means wrong usage, 1 a file that could not be read, parsed or written.
            return 2;
        }
    }
    // --list needs no folder; when both are given, --list wins and nothing is written.
    if (files.empty() || (outFolder.empty() && !list)) {
        PrintUsage();
        return 2;
    }
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read the file\n", file.c_str());
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        // The whole file is parsed before any of its sounds is rendered, so an error writes none
        // of them; sounds of earlier files are already written by then.
        soundgen::RecipeParse parsed = soundgen::ParseRecipes(text.str());
        if (!parsed.error.empty()) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), parsed.error.c_str());
            return 1;
        }
        for (const soundgen::SoundRecipe& sound : parsed.sounds) {
            if (list) {
                std::printf("%s\n", sound.name.c_str());
                continue;
            }
            std::vector<uint8_t> bytes = soundgen::WavBytes(soundgen::Render(sound));
            std::string path = outFolder + "/" + sound.name + ".wav";
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            // A failed open also ends up here, because write leaves the stream failed. A missing
            // folder is reported this way, as nothing here creates it.
            if (!out) {
                std::fprintf(stderr, "%s: cannot write the file\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
