#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace zintra {

// Hears from the scripted animations it created: when one is done (left the tree or finished), when
// one persists, and the messages one signals. Ids are the animations' widget ids.
//
// A listener keeps the set of reporters that point at it, so that when the listener goes first
// they forget it instead of keeping a dangling reference.
class AnimationListener {
public:
    // What a listener needs from an animation that reports to it.
    class Reporter {
    public:
        // The listener is being destroyed; the reporter must stop reporting to it.
        virtual void ListenerGone(AnimationListener* listener) = 0;

    protected:
        ~Reporter() = default;
    };

    AnimationListener() = default;
    AnimationListener(const AnimationListener&) = delete;
    AnimationListener& operator=(const AnimationListener&) = delete;
    virtual ~AnimationListener() {
        std::vector<Reporter*> reporters = std::move(reporters_);
        reporters_.clear();
        for (Reporter* reporter : reporters) {
            reporter->ListenerGone(this);
        }
    }

    virtual void AnimationDone(int id) {}
    virtual void AnimationPersisting(int id) {}
    virtual void AnimationSignal(int id, const std::string& message) {}

    void AddReporter(Reporter* reporter) {
        if (std::find(reporters_.begin(), reporters_.end(), reporter) == reporters_.end()) {
            reporters_.push_back(reporter);
        }
    }
    void RemoveReporter(Reporter* reporter) { std::erase(reporters_, reporter); }
    bool HasReporter(const Reporter* reporter) const {
        return std::find(reporters_.begin(), reporters_.end(), reporter) != reporters_.end();
    }

private:
    std::vector<Reporter*> reporters_;
};

} // namespace zintra
