// Reading every file of a 50 MB archive through the file helpers, against reading the same files
// loose from disk through the same helpers.
#include "pak/PakFiles.h"
#include "pak/PakInterface.h"
#include "pak/PakWriter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

// Compares reading through a mounted archive with reading plain files, using identical content for
// both. Fixture writes each file twice, once into main.pak and once under loose/bench, and mounts
// the archive; Files builds it once. ReadAll then runs the same loop over either folder name, so
// only the source of the bytes differs.
constexpr int kFileCount = 200;
constexpr size_t kFileSize = 256 * 1024; // 200 x 256 KB = 50 MB

// The files, packed and loose, in a temporary working folder for the whole run.
class Fixture {
public:
    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "benchpakXXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's writable
        // buffer.
        folder_ = ::mkdtemp(pattern.data());
        // The archive and both folders are named by relative paths from here on, so the working
        // folder must stay unchanged during the run.
        std::filesystem::current_path(folder_);
        std::filesystem::create_directories("loose/bench");
        std::mt19937 random(7);
        zintra::PakWriter writer;
        std::string bytes(kFileSize, '\0');
        for (int i = 0; i < kFileCount; ++i) {
            for (char& c : bytes) {
                c = static_cast<char>(random());
            }
            std::string name = "file" + std::to_string(i) + ".bin";
            // Only the archive holds bench; on disk the folder is loose/bench, so the two names
            // cannot reach each other's copy.
            writer.AddFile("bench\\" + name, 0, bytes);
            std::ofstream("loose/bench/" + name, std::ios::binary) << bytes;
        }
        writer.Write("main.pak");
        pak_.MountArchive("main.pak");
    }
    ~Fixture() {
        // The error_code overload reports failure without throwing, which matters in a destructor
        // that runs at program exit.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::filesystem::path folder_;
    zintra::PakInterface pak_;
};

Fixture& Files() {
    static Fixture fixture;
    return fixture;
}

void ReadAll(benchmark::State& state, const std::string& folder) {
    // Called for its side effect: the fixture must exist before the clock starts.
    Files();
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        size_t total = 0;
        for (int i = 0; i < kFileCount; ++i) {
            zintra::PakFileHandle file(zintra::FOpen(folder + "/file" + std::to_string(i) + ".bin", "rb"));
            size_t got;
            // Each 256 KB file takes four full 64 KB reads, and a read of zero bytes ends the
            // loop.
            while ((got = zintra::FRead(buffer.data(), 1, buffer.size(), file.get())) > 0) {
                total += got;
            }
        }
        benchmark::DoNotOptimize(total);
        // The expected total is 200 * 262144 = 52428800 bytes, so a truncated file fails the run
        // instead of making it look faster.
        if (total != kFileCount * kFileSize) {
            state.SkipWithError("short read");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileCount * kFileSize);
}

void BM_ReadArchivedFiles(benchmark::State& state) {
    ReadAll(state, "bench");
}
void BM_ReadLooseFiles(benchmark::State& state) {
    ReadAll(state, "loose/bench");
}

BENCHMARK(BM_ReadArchivedFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLooseFiles)->Unit(benchmark::kMillisecond);

} // namespace
