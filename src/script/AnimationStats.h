#pragma once

#include "data/Parser.h"
#include "script/AnimationDefinition.h"

#include <functional>
#include <string>
#include <vector>

namespace zintra {

// Reads "animations.xml" from the data's "properties" folder and every file it includes into an
// animation table. Root "animations"; "include file=..." names a file read after this one;
// "checksum" is ignored; "animation name=..." is one definition whose child elements are its
// commands; every other element is a command, its attributes the arguments and its child elements
// its children. "if" and "unless" become the command's conditions.
//
// In count-only mode the same files are walked but only "animation" elements are counted, for the
// loading screen's step total.
class AnimationStats : public Parser {
public:
    AnimationStats(AnimationTable& table, bool countOnly, ErrorReporter* reporter = nullptr);

    // Prepended to every file name (inside the "properties" folder).
    void SetBasePath(std::string basePath) { basePath_ = std::move(basePath); }
    // Called once per definition as soon as it is set up (load-all mode only).
    void SetProgressStep(std::function<void()> step) { progressStep_ = std::move(step); }

    // Reads "animations.xml" and then every included file in the order the includes were met.
    // A file is read as often as it is included, except that a file including itself (directly
    // or through others) is not read again inside that chain. False when "animations.xml" could not
    // be read or a file failed to load.
    bool LoadAll();

    int AnimationCount() const { return count_; }
    // Every file read, in order.
    const std::vector<std::string>& FilesRead() const { return filesRead_; }

protected:
    void OnStartTag(const std::string& name) override;
    void OnEndTag(const std::string& name) override;

private:
    struct PendingFile {
        std::string name;
        int includedBy; // index into files_, -1 for the first
    };
    bool IncludedInChain(const std::string& name, int from) const;

    AnimationTable& table_;
    bool countOnly_;
    std::string basePath_;
    std::function<void()> progressStep_;
    std::vector<PendingFile> files_;
    int reading_ = -1;
    // Open command lists; null marks an element whose commands go nowhere (outside a definition).
    std::vector<std::vector<AnimationCommand>*> stack_;
    // Definitions read so far, kept alive while their lists may be on the stack (a nested
    // definition of the same name replaces the outer one in the table).
    std::vector<std::shared_ptr<AnimationDefinition>> building_;
    int count_ = 0;
    std::vector<std::string> filesRead_;
};

} // namespace zintra
