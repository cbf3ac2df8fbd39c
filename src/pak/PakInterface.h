#pragma once

#include "pak/PakInterfaceBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zintra {

// The archive layer: serves files from .pak archives mapped into memory and falls back to the
// file system, which wins when it has the file. Created once by the application, which mounts
// "main.pak"; it registers itself as the process-wide layer that the file helpers use when none
// is registered yet. Mounting must not overlap other use of the catalogue; lookups and reads of
// separate handles may run on several threads.
class PakInterface : public PakInterfaceBase {
public:
    // A read-only mapping of one archive file, kept until the layer is destroyed.
    struct Archive {
        std::string path;
        const uint8_t* base = nullptr;
        size_t size = 0;
    };

    // One catalogue entry: where the file's (keyed) bytes lie in its archive.
    struct Record {
        const Archive* archive = nullptr;
        std::string storedName; // as stored, in its own case
        uint64_t fileTime = 0;
        uint64_t start = 0;
        uint32_t size = 0;
    };

    PakInterface();
    ~PakInterface() override;
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Maps the archive and adds its files to the catalogue; a later mount replaces entries of the
    // same key. False for a missing or unmappable file, a wrong magic or version. Records whose
    // data would lie outside the file are left out; a catalogue cut short ends where it stops.
    bool MountArchive(const std::string& path);

    // The catalogue, keyed by the upper-cased stored name.
    const std::map<std::string, Record>& Catalogue() const { return catalogue_; }

    PakFile* OpenStream(const std::string& path, const char* mode) override;
    int CloseStream(PakFile* file) override;
    int SeekStream(PakFile* file, long offset, int origin) override;
    long TellStream(PakFile* file) override;
    size_t ReadStream(void* buffer, size_t elementSize, size_t count, PakFile* file) override;
    int GetStreamChar(PakFile* file) override;
    int UngetStreamChar(int character, PakFile* file) override;
    wchar_t* GetStreamWideLine(wchar_t* buffer, int count, PakFile* file) override;
    char* GetStreamLine(char* buffer, int count, PakFile* file) override;
    bool StreamAtEnd(PakFile* file) override;

    PakFindHandle* FindFirstMatch(const std::string& pattern, PakFindData* data) override;
    bool FindNextMatch(PakFindHandle* search, PakFindData* data) override;
    bool EndFind(PakFindHandle* search) override;

private:
    bool SearchArchives(PakFindHandle* search, PakFindData* data) const;

    std::vector<std::unique_ptr<Archive>> archives_;
    std::map<std::string, Record> catalogue_;
};

} // namespace zintra
