#include "AudioCommands.h"
#include "DataOptions.h"

#include "audio/Mixer.h"
#include "audio/MixerSoundManager.h"
#include "pak/PakInterface.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace datatool {

// Loads a sound as the game does (no cache) and writes its decoded PCM as a plain WAV file.
int RunSoundDecode(const CommandArgs& args) {
    if (args.words.size() != 2) {
        std::fprintf(stderr, "usage: datatool sound-decode IN OUT.wav [--data DIR] [--pak PAK]\n");
        return 2;
    }
    // The output is named from where the tool was started, before --data changes the folder.
    std::string outPath = args.words[1];
    if (!outPath.empty() && outPath[0] != '/') {
        char here[4096];
        if (::getcwd(here, sizeof here) != nullptr) {
            outPath = std::string(here) + "/" + outPath;
        }
    }
    zintra::PakInterface pak;
    if (!ApplyDataOptions(args, pak)) {
        return 1;
    }
    // A mixer that no device plays: the manager loads as it does with sound on.
    zintra::Mixer mixer;
    zintra::MixerSoundManager sounds(&mixer, zintra::OpenAudioFile, "");
    const int index = sounds.LoadSoundByName(args.words[0]);
    if (index < 0 || sounds.SlotSample(index) == nullptr) {
        std::fprintf(stderr, "datatool: cannot load sound %s\n", args.words[0].c_str());
        return 1;
    }
    if (!sounds.WriteSlotWav(index, outPath)) {
        std::fprintf(stderr, "datatool: cannot write %s\n", args.words[1].c_str());
        return 1;
    }
    return 0;
}

} // namespace datatool
