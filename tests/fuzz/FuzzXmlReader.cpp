// Reads arbitrary bytes as an XML table: every item, every error, through the Parser base.
#include "data/ErrorReporter.h"
#include "data/Parser.h"
#include "data/XMLParser.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

class Ignore : public zintra::ErrorReporter {
public:
    void FatalError(const std::string&) override {}
};

// A table that reads every attribute of every start tag with each typed reader.
class EveryAttribute : public zintra::Parser {
public:
    using Parser::Parser;

protected:
    void OnStartTag(const std::string&) override {
        for (const auto& [name, value] : current.attributes) {
            AttrInt(name);
            AttrFloat(name);
            AttrBool(name);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = "/tmp/fuzz_xml_reader_" + std::to_string(::getpid()) + ".xml";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    zintra::XMLParser reader;
    if (reader.OpenSource(path)) {
        zintra::XmlItem item;
        while (reader.ReadItem(item)) {
        }
    }
    Ignore ignore;
    EveryAttribute table(&ignore);
    table.LoadXml(path);
    std::remove(path.c_str());
    return 0;
}
