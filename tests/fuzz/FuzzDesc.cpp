// Reads arbitrary bytes as a descriptor file: splitting, quoting, comments, defines, and every typed
// getter on every parameter of every command.
#include "data/DescParser.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Feeds the same bytes to two fresh parsers, one loading them from a temporary file named after
// the process id, the other taking them as command text in memory. Parsed commands arrive in the
// HandleCommand override, which tries the getters on the parameters and hands define commands on
// to the base parser.
class EveryGetter : public zintra::DescParser {
protected:
    bool HandleCommand(const zintra::ListDataElement& command) override {
        // Element 0 is the command name, so parameters start at 1.
        for (size_t i = 1; i < command.Size(); ++i) {
            std::string text;
            zintra::ListDataElement list;
            std::vector<std::string> strings;
            std::vector<double> numbers;
            GetString(command[i], text);
            GetList(command[i], list);
            GetStringList(command[i], strings);
            GetNumberList(command[i], numbers);
            ToText(command[i]);
        }
        if (zintra::UpperCased(ToText(command[0])) == "DEFINE") {
            return HandleDefine(command);
        }
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = "/tmp/fuzz_desc_" + std::to_string(::getpid()) + ".txt";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    EveryGetter parser;
    parser.LoadDescriptor(path);
    EveryGetter direct;
    // The explicit size keeps zero bytes in the text; a bare char pointer would end at the first
    // one.
    direct.ExecuteCommandText(std::string(reinterpret_cast<const char*>(data), size));
    std::remove(path.c_str());
    return 0;
}
