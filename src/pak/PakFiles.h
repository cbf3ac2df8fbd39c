#pragma once

#include "pak/PakFile.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace zintra {

class PakInterfaceBase;

// The process-wide archive layer that the file helpers below use. A layer registers itself
// when it is created and the slot is empty, and leaves the slot when it is destroyed.
PakInterfaceBase* GetPakInterface();
// Takes the slot when it is empty; returns whether `layer` now holds it.
bool RegisterPakInterface(PakInterfaceBase* layer);
// Empties the slot if `layer` holds it.
void UnregisterPakInterface(PakInterfaceBase* layer);

// The file helpers: every data file is read through these. They call the registered archive
// layer, or the C library (and the file-system search) when none is registered. They take the
// C library's arguments; a null handle gives the failure result.
PakFile* FOpen(const std::string& path, const char* mode);
int FClose(PakFile* file);
int FSeek(PakFile* file, long offset, int origin);
long FTell(PakFile* file);
size_t FRead(void* buffer, size_t elementSize, size_t count, PakFile* file);
int FGetC(PakFile* file);
int FUngetC(int character, PakFile* file);
wchar_t* FGetWs(wchar_t* buffer, int count, PakFile* file);
char* FGetS(char* buffer, int count, PakFile* file);
bool FEof(PakFile* file);
PakFindHandle* FFindFirst(const std::string& pattern, PakFindData* data);
bool FFindNext(PakFindHandle* search, PakFindData* data);
bool FFindClose(PakFindHandle* search);

// Closes a handle when it goes out of scope: PakFileHandle file(FOpen(path, "rb"));
struct PakFileCloser {
    void operator()(PakFile* file) const { FClose(file); }
};
using PakFileHandle = std::unique_ptr<PakFile, PakFileCloser>;

// The whole content of a file opened "rb" through the helpers; nothing when it cannot be opened.
std::optional<std::string> ReadWholeFile(const std::string& path);

} // namespace zintra
