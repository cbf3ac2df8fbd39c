// Parsing a 1 MB XML table through the archive layer with the Parser base, archived and loose.
#include "data/Parser.h"
#include "pak/PakInterface.h"
#include "pak/PakWriter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// A table shaped like the game's: rows of attributes, some text, comments.
std::string MakeTable(size_t minimumSize) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<puzzles>\n";
    // The length is tested before each record, so the table ends up at least minimumSize bytes
    // long and overshoots by no more than one record and the closing tag.
    for (int i = 0; xml.size() < minimumSize; ++i) {
        xml += "  <!-- puzzle " + std::to_string(i) + " -->\n";
        // The byte e9 matches the declared ISO-8859-1 encoding, and the space after it ends the
        // hex escape. Some attributes are deliberately left without quotes.
        xml += "  <puzzle id=\"" + std::to_string(i) + "\" name=\"Caf\xe9 &amp; Co " + std::to_string(i) +
               "\" size=15 mode=story best-time=12.5 art=\"0a1b2c3d4e5f60718293a4b5c6d7e8f9\">\n";
        xml += "    <row>01101 11100  00111 10101</row>\n";
        xml += "    <hint text=\"Look at the corners first\" />\n";
        xml += "  </puzzle>\n";
    }
    return xml + "</puzzles>\n";
}

class CountingTable : public zintra::Parser {
public:
    int tags = 0;
    int sizes = 0;

protected:
    void OnStartTag(const std::string& name) override {
        ++tags;
        if (name == "puzzle") {
            // Every generated puzzle adds 15 here, so a sum of zero after loading means that no
            // puzzle was read.
            sizes += AttrInt("size");
        }
    }
};

class Fixture {
public:
    // The process moves into a fresh temporary folder, so the relative paths used here and by the
    // benchmarks resolve there. The archive must be written before it is mounted.
    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "benchxmlXXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why it needs a writable string.
        folder_ = ::mkdtemp(pattern.data());
        std::filesystem::current_path(folder_);
        table_ = MakeTable(1 << 20);
        zintra::PakWriter writer;
        writer.AddFile("properties\\puzzles.xml", 0, table_);
        writer.Write("main.pak");
        pak_.MountArchive("main.pak");
        std::filesystem::create_directory("loose");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is read.
        std::ofstream("loose/puzzles.xml", std::ios::binary) << table_;
    }
    ~Fixture() {
        std::error_code ignored;
        // The error code overload reports failure without throwing out of the destructor.
        std::filesystem::remove_all(folder_, ignored);
    }
    size_t Size() const { return table_.size(); }

private:
    std::filesystem::path folder_;
    std::string table_;
    zintra::PakInterface pak_;
};

Fixture& Table() {
    static Fixture fixture;
    return fixture;
}

void Parse(benchmark::State& state, const std::string& path) {
    // This first use builds the fixture, which keeps its setup outside the timed loop.
    size_t size = Table().Size();
    for (auto _ : state) {
        // A new table for each pass starts its counts at zero, so the check below judges this pass
        // alone.
        CountingTable table;
        if (!table.LoadXml(path) || table.sizes == 0) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(table.tags);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_ParseArchivedTable(benchmark::State& state) {
    Parse(state, "properties/puzzles.xml");
}
void BM_ParseLooseTable(benchmark::State& state) {
    Parse(state, "loose/puzzles.xml");
}

BENCHMARK(BM_ParseArchivedTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLooseTable)->Unit(benchmark::kMillisecond);

} // namespace
