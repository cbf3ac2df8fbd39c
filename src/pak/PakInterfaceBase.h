#pragma once

#include "pak/PakFile.h"

#include <cstddef>
#include <string>

namespace zintra {

// The stream interface through which every data file is read. The file helpers (PakFiles.h)
// call the registered layer; PakInterface is the one real implementation.
class PakInterfaceBase {
public:
    virtual ~PakInterfaceBase() = default;

    // Null when the path is neither a loose file nor (for read modes) in the catalogue.
    virtual PakFile* OpenStream(const std::string& path, const char* mode) = 0;
    // Frees the handle; 0, or the C library's result for a disk file.
    virtual int CloseStream(PakFile* file) = 0;
    // origin: SEEK_SET, SEEK_CUR or SEEK_END. Archived files clamp the result to 0..size.
    virtual int SeekStream(PakFile* file, long offset, int origin) = 0;
    virtual long TellStream(PakFile* file) = 0;
    // Elements read; a partial last element is consumed but not counted.
    virtual size_t ReadStream(void* buffer, size_t elementSize, size_t count, PakFile* file) = 0;
    // 0..255, or -1 at the end. Archived files skip carriage returns.
    virtual int GetStreamChar(PakFile* file) = 0;
    virtual int UngetStreamChar(int character, PakFile* file) = 0;
    // Archived files do not support wide lines: the buffer comes back untouched.
    virtual wchar_t* GetStreamWideLine(wchar_t* buffer, int count, PakFile* file) = 0;
    // One line with its line feed (carriage returns dropped for archived files), or null at the end.
    virtual char* GetStreamLine(char* buffer, int count, PakFile* file) = 0;
    virtual bool StreamAtEnd(PakFile* file) = 0;

    // Wildcard search over the archives, then the file system. Null when nothing matches.
    virtual PakFindHandle* FindFirstMatch(const std::string& pattern, PakFindData* data) = 0;
    virtual bool FindNextMatch(PakFindHandle* search, PakFindData* data) = 0;
    // Frees the search; always true.
    virtual bool EndFind(PakFindHandle* search) = 0;
};

} // namespace zintra
