#pragma once

#include "Command.h"

#include "data/ErrorReporter.h"

namespace zintra {
class PakInterface;
}

namespace datatool {

// Applies the options every data command shares: "--pak PAK" mounts an archive (resolved from
// the folder the tool was started in), then "--data DIR" makes DIR the working folder, so the
// game's relative paths resolve there. False, with a message on standard error, when either fails.
bool ApplyDataOptions(const CommandArgs& args, zintra::PakInterface& pak);

// Prints every loading failure on standard error and remembers that one came.
class StderrReporter : public zintra::ErrorReporter {
public:
    void FatalError(const std::string& text) override;

    bool failed = false;
};

// Mounts `path`; false with a message on standard error.
bool MountOrComplain(zintra::PakInterface& pak, const std::string& path);

} // namespace datatool
