#pragma once

#include "Command.h"

namespace datatool {

// datatool sound-decode IN OUT.wav: loads IN (no extension; .wav, then .ogg, then .au) as the
// sound manager does and writes its decoded PCM as a plain WAV file; exit 1 when the load fails.
int RunSoundDecode(const CommandArgs& args);

} // namespace datatool
