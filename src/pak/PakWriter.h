#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zintra {

// Builds .pak archives that PakInterface mounts: the content tool packs the data folder with it,
// and tests and benchmarks make their archives with it. Records are written in the order the
// files were added; the caller sorts them when it wants a deterministic archive.
class PakWriter {
public:
    // Adds a file whose bytes are given. `name` uses "\" separators; at most 255 bytes.
    void AddFile(const std::string& name, uint64_t fileTime, std::string bytes);
    // Adds a file whose bytes are read from `diskPath` while writing.
    void AddDiskFile(const std::string& name, uint64_t fileTime, const std::string& diskPath);

    // Writes the archive; false with a reason in `error` when a name is too long, a file is too
    // big or cannot be read, or the output cannot be written.
    bool Write(const std::string& outPath, std::string* error = nullptr) const;

    // The archive as bytes, for files given with AddFile only.
    std::string Build() const;

private:
    struct Entry {
        std::string name;
        uint64_t fileTime = 0;
        std::string bytes;
        std::string diskPath; // empty when the bytes are given
        uint64_t size = 0;
    };

    std::string Catalogue() const;

    std::vector<Entry> entries_;
};

} // namespace zintra
