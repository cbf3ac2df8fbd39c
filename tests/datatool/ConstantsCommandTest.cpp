#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

struct Output {
    int exitCode;
    std::string out;
};

Output RunDataTool(const std::string& arguments) {
    std::string command = std::string(GLIMMORA_BINARY_DIR "/datatool ") + arguments + " >tool.out 2>tool.err";
    int status = std::system(command.c_str());
    std::ifstream in("tool.out", std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out.str()};
}

TEST(DataToolConstants, PrintsTheTableInNameOrder) {
    TempFolder folder;
    TempFolder::Write("data/properties/constants.xml",
                      "<constants><define speed=\"1.5\" tile=\"32\" tint=\"color(1,2,3)\"/>"
                      "<include file=\"more.xml\"/></constants>");
    TempFolder::Write("data/properties/more.xml",
                      "<c><define big=\"tile*2 > 50\" name=\"Glimmora\" half=\"0.5x\"/></c>");
    Output result = RunDataTool("constants --data data");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "big\tbool\ttrue\n"
                          "half\treal\t512\n"
                          "name\tstring\tGlimmora\n"
                          "speed\treal\t1.5\n"
                          "tile\tint\t32\n"
                          "tint\tcolor\t1,2,3,255\n");
}

TEST(DataToolConstants, MissingFileFails) {
    TempFolder folder;
    TempFolder::Write("data/readme.txt", "");
    EXPECT_EQ(RunDataTool("constants --data data").exitCode, 1);
    EXPECT_EQ(RunDataTool("constants extra").exitCode, 2);
}

TEST(DataToolExprBinary, PrintsOneLine) {
    TempFolder folder;
    Output result = RunDataTool("expr 'a*2' a=21");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "int\t42\n");
}

} // namespace
