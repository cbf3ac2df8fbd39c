#pragma once

#include "pak/PakFile.h"

#include <cstddef>
#include <string>

namespace zintra {

// The file-system side of a stream handle: the C library's operations on PakFile::disk. Shared
// by the archive layer and by the file helpers when no layer is registered.
namespace disk {

// Opens `path` (either separator) with the C library; folders are refused. Null on failure.
PakFile* Open(const std::string& path, const char* mode);
int Close(PakFile* file);
int Seek(PakFile* file, long offset, int origin);
long Tell(PakFile* file);
size_t Read(void* buffer, size_t elementSize, size_t count, PakFile* file);
int GetChar(PakFile* file);
int UngetChar(int character, PakFile* file);
wchar_t* GetWideLine(wchar_t* buffer, int count, PakFile* file);
char* GetLine(char* buffer, int count, PakFile* file);
bool AtEnd(PakFile* file);

} // namespace disk
} // namespace zintra
