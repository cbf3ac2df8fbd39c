#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

TEST(ShippedCatalogue, ListsTheSeventeenSetsAndTheFourGridRules) {
    std::string command =
        std::string(GLIMMORA_BINARY_DIR "/datatool catalogue --data ") + GLIMMORA_BINARY_DIR "/data 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int setLines = 0;
    int ruleLines = 0;
    std::string first;
    char line[1024];
    while (fgets(line, sizeof(line), pipe) != nullptr) {
        std::string text = line;
        if (first.empty()) {
            first = text;
        }
        if (text.rfind("size=", 0) == 0) {
            ++ruleLines;
        } else if (text.size() > 2 && (text[0] == '0' || text[0] == '1') && text[1] == '\t') {
            ++setLines;
        }
    }
    int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(setLines, 17);
    EXPECT_EQ(ruleLines, 4);
    EXPECT_EQ(first.rfind("0\t0\t", 0), 0u) << first;
}

} // namespace
