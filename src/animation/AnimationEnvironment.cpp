/*
 * Writes a message as one line to standard error.
 */
#include "animation/AnimationEnvironment.h"

#include <cstdio>

namespace zintra {

void AnimationEnvironment::Print(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

} // namespace zintra
