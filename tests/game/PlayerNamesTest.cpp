/*
 * Feeds a typed-so-far name and one more character to AcceptsNameCharacter and compares the answer
 * with a table. Nine letters still take a tenth, ten refuse even a space, a space needs something
 * before it, and 0xE9 is refused although it follows letters.
 */
#include "game/rules/PlayerNames.h"

#include <gtest/gtest.h>

namespace glimmora {
namespace {

TEST(PlayerNames, LettersAndInnerSpacesUpToTenCharacters) {
    struct Case {
        const char* text;
        unsigned char character;
        bool accepted;
    };
    const Case cases[] = {
        {"", 'A', true},           {"", 'z', true},          {"", ' ', false},
        {"Ann", ' ', true},        {"Ann ", ' ', true},      {"Ann", '7', false},
        {"Ann", '!', false},       {"Ann", '-', false},      {"Ann", 0xE9, false},
        {"Ann", '\t', false},      {"Abcdefghi", 'j', true}, {"Abcdefghij", 'k', false},
        {"Abcdefghij", ' ', false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AcceptsNameCharacter(c.text, c.character), c.accepted)
            << "'" << c.text << "' + " << static_cast<int>(c.character);
    }
}

} // namespace
} // namespace glimmora
