/*
 * Loads animation definitions from a growing list of XML files, or only counts them. LoadAll works
 * through files_ while parsing calls OnStartTag and OnEndTag, and an include tag appends to that
 * same list. stack_ holds the command list that each open element fills, so start and end tags
 * must push and pop alike.
 */
#include "script/AnimationStats.h"

namespace zintra {

AnimationStats::AnimationStats(AnimationTable& table, bool countOnly, ErrorReporter* reporter)
    : Parser(reporter), table_(table), countOnly_(countOnly) {}

// Walks from the including file up to the root. If a.xml, included by animations.xml, names
// animations.xml, the walk over 1 and 0 finds it and the include is dropped; two sibling files may
// still both include c.xml.
bool AnimationStats::IncludedInChain(const std::string& name, int from) const {
    for (int i = from; i >= 0; i = files_[i].includedBy) {
        if (files_[i].name == name) {
            return true;
        }
    }
    return false;
}

bool AnimationStats::LoadAll() {
    files_.clear();
    files_.push_back({"animations.xml", -1});
    bool allRead = true;
    // Indexes, not iterators: reading a file may add more files to the list.
    for (size_t i = 0; i < files_.size(); ++i) {
        reading_ = static_cast<int>(i);
        stack_.clear(); // a broken file leaves nothing open for the next one
        // A copy, since an include met while parsing can reallocate files_.
        std::string file = files_[i].name;
        filesRead_.push_back(file);
        if (!LoadPropertyXml(basePath_ + file)) {
            allRead = false;
        }
    }
    reading_ = -1;
    stack_.clear();
    building_.clear();
    return allRead;
}

void AnimationStats::OnStartTag(const std::string& name) {
    if (name == "include") {
        const std::string& file = Attr("file");
        if (reading_ >= 0 && !IncludedInChain(file, reading_)) {
            files_.push_back({file, reading_});
        }
        return;
    }
    if (countOnly_) {
        if (name == "animation") {
            ++count_;
        }
        return;
    }
    if (name == "animations" || name == "checksum") {
        return;
    }
    if (name == "animation") {
        ++count_;
        std::shared_ptr<AnimationDefinition> definition = table_.Redefine(Attr("name"));
        stack_.push_back(&definition->commands);
        building_.push_back(definition);
        if (progressStep_) {
            progressStep_();
        }
        return;
    }
    std::vector<AnimationCommand>* list = stack_.empty() ? nullptr : stack_.back();
    if (!list) {
        // Commands outside a definition still push, so that their end tag has an entry to pop.
        stack_.push_back(nullptr);
        return;
    }
    AnimationCommand& command = list->emplace_back();
    command.name = name;
    for (const auto& [attribute, text] : current.attributes) {
        if (attribute == "if") {
            command.ifCondition = text;
        } else if (attribute == "unless") {
            command.unlessCondition = text;
        } else {
            command.attributes.emplace(attribute, text);
        }
    }
    // The pointer stays valid because the parent list gets no further element until this one has
    // closed.
    stack_.push_back(&command.children);
}

void AnimationStats::OnEndTag(const std::string& name) {
    if (countOnly_ || name == "animations" || name == "include" || name == "checksum") {
        return;
    }
    if (!stack_.empty()) {
        stack_.pop_back();
    }
}

} // namespace zintra
