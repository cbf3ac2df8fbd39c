#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace zintra {

class FileSystemSearch;

// One open file, archived or on disk; every file helper takes and returns this handle type.
// An archived file points straight into the archive's mapped view (bytes still keyed); a disk
// file wraps a C library stream. Handles are made and freed by the archive layer or the helpers.
struct PakFile {
    const uint8_t* data = nullptr; // start of the archived bytes; null for a disk file
    uint32_t size = 0;
    uint32_t position = 0; // 0..size
    std::FILE* disk = nullptr;
};

// Attribute bits reported by the searches.
inline constexpr uint32_t kFindAttrNormal = 0;
inline constexpr uint32_t kFindAttrDirectory = 0x10;

// What a search reports about one match.
struct PakFindData {
    uint32_t attributes = kFindAttrNormal;
    uint64_t creationTime = 0; // file times: 100 ns units since 1601-01-01
    uint64_t lastAccessTime = 0;
    uint64_t lastWriteTime = 0;
    uint64_t fileSize = 0;
    std::string fileName; // the name only, without its folder
};

// One running wildcard search: the archive's matches are reported first (by key, after
// lastKey), then the file system's.
struct PakFindHandle {
    PakFindHandle();
    ~PakFindHandle();
    std::string pattern; // normalized
    std::string lastKey;
    bool reportedAny = false;
    std::unique_ptr<FileSystemSearch> system; // set once the file-system part has started
};

} // namespace zintra
