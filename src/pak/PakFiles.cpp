/*
 * Routes file operations to the registered archive layer or, when the slot is empty, straight to
 * the disk functions and the file-system search. The choice is made afresh on each call from the
 * shared slot and isn't stored in the handle, so a handle opened under one arrangement may be used
 * under another. Null handles are turned away before the slot is looked at, so neither side
 * receives one.
 */
#include "pak/PakFiles.h"

#include "pak/DiskStream.h"
#include "pak/FileSystemSearch.h"
#include "pak/PakInterfaceBase.h"

#include <atomic>

namespace zintra {

namespace {

// The one process-wide slot: every part of the program reads files through the same layer.
std::atomic<PakInterfaceBase*> registeredLayer{nullptr};

} // namespace

// The acquire load pairs with the exchange in RegisterPakInterface: a thread that sees the pointer
// also sees what was written to the layer before it was registered.
PakInterfaceBase* GetPakInterface() {
    return registeredLayer.load(std::memory_order_acquire);
}

// A failed exchange puts the current holder into expected, so registering the same layer twice
// still returns true, while a second layer gets false and changes nothing.
bool RegisterPakInterface(PakInterfaceBase* layer) {
    PakInterfaceBase* expected = nullptr;
    return registeredLayer.compare_exchange_strong(expected, layer) || expected == layer;
}

// The exchange succeeds only for the holder, so a layer that never got the slot can't evict the
// one that did.
void UnregisterPakInterface(PakInterfaceBase* layer) {
    PakInterfaceBase* expected = layer;
    registeredLayer.compare_exchange_strong(expected, nullptr);
}

PakFile* FOpen(const std::string& path, const char* mode) {
    if (PakInterfaceBase* layer = GetPakInterface()) {
        return layer->OpenStream(path, mode);
    }
    return disk::Open(path, mode);
}

int FClose(PakFile* file) {
    if (file == nullptr) {
        return -1;
    }
    if (PakInterfaceBase* layer = GetPakInterface()) {
        return layer->CloseStream(file);
    }
    // An archived handle only points into the archive's view, so without a layer there is no
    // stream to close and just the handle itself is freed.
    if (file->disk == nullptr) {
        delete file;
        return 0;
    }
    return disk::Close(file);
}

int FSeek(PakFile* file, long offset, int origin) {
    if (file == nullptr) {
        return -1;
    }
    if (PakInterfaceBase* layer = GetPakInterface()) {
        return layer->SeekStream(file, offset, origin);
    }
    // Without a layer only disk handles can be served; an archived one gets the failure result.
    return file->disk != nullptr ? disk::Seek(file, offset, origin) : -1;
}

long FTell(PakFile* file) {
    if (file == nullptr) {
        return -1;
    }
    if (PakInterfaceBase* layer = GetPakInterface()) {
        return layer->TellStream(file);
    }
    return file->disk != nullptr ? disk::Tell(file) : -1;
}

// The result counts whole elements, not bytes; the two agree only for an element size of 1.
size_t FRead(void* buffer, size_t elementSize, size_t count, PakFile* file) {
    if (file == nullptr) {
        return 0;
    }
    if (PakInterfaceBase* layer = GetPakInterface()) {
        return layer->ReadStream(buffer, elementSize, count, file);
    }
    return file->disk != nullptr ? disk::Read(buffer, elementSize, count, file) : 0;
}

int FGetC(PakFile* file) {
    if (file == nullptr) {
        return -1;
    }
    if (PakInterfaceBase* layer = GetPakInterface()) {
        return layer->GetStreamChar(file);
    }
    return file->disk != nullptr ? disk::GetChar(file) : -1;
}

int FUngetC(int character, PakFile* file) {
    if (file == nullptr) {
        return -1;
    }
    if (PakInterfaceBase* layer = GetPakInterface()) {
        return layer->UngetStreamChar(character, file);
    }
    return file->disk != nullptr ? disk::UngetChar(character, file) : -1;
}

wchar_t* FGetWs(wchar_t* buffer, int count, PakFile* file) {
    if (file == nullptr) {
        return nullptr;
    }
    if (PakInterfaceBase* layer = GetPakInterface()) {
        return layer->GetStreamWideLine(buffer, count, file);
    }
    return file->disk != nullptr ? disk::GetWideLine(buffer, count, file) : buffer;
}

char* FGetS(char* buffer, int count, PakFile* file) {
    if (file == nullptr) {
        return nullptr;
    }
    if (PakInterfaceBase* layer = GetPakInterface()) {
        return layer->GetStreamLine(buffer, count, file);
    }
    return file->disk != nullptr ? disk::GetLine(buffer, count, file) : nullptr;
}

// Null handles, and archived ones without a layer, report the end, so a loop that reads until the
// end stops.
bool FEof(PakFile* file) {
    if (file == nullptr) {
        return true;
    }
    if (PakInterfaceBase* layer = GetPakInterface()) {
        return layer->StreamAtEnd(file);
    }
    return file->disk != nullptr ? disk::AtEnd(file) : true;
}

// Start has already stored the first match in data. When it finds nothing the handle is freed here
// and the caller has nothing to close.
PakFindHandle* FFindFirst(const std::string& pattern, PakFindData* data) {
    if (PakInterfaceBase* layer = GetPakInterface()) {
        return layer->FindFirstMatch(pattern, data);
    }
    auto search = std::make_unique<PakFindHandle>();
    search->pattern = pattern;
    search->system = FileSystemSearch::Start(pattern, data);
    return search->system ? search.release() : nullptr;
}

// Returning false doesn't free the handle; it stays the caller's until FFindClose.
bool FFindNext(PakFindHandle* search, PakFindData* data) {
    if (search == nullptr) {
        return false;
    }
    if (PakInterfaceBase* layer = GetPakInterface()) {
        return layer->FindNextMatch(search, data);
    }
    return search->system != nullptr && search->system->Next(data);
}

bool FFindClose(PakFindHandle* search) {
    if (search == nullptr) {
        return false;
    }
    if (PakInterfaceBase* layer = GetPakInterface()) {
        return layer->EndFind(search);
    }
    // Also destroys the file-system search the handle owns, with the matches it still holds.
    delete search;
    return true;
}

// An empty file gives an empty string, which differs from the nullopt of a failed open. The handle
// closes itself on return.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    PakFileHandle file(FOpen(path, "rb"));
    if (!file) {
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    size_t got;
    // With an element size of 1, got is a byte count, so a short last block is kept: 70000 bytes
    // from disk arrive as 65536 and then 4464.
    while ((got = FRead(buffer, 1, sizeof(buffer), file.get())) > 0) {
        content.append(buffer, got);
    }
    return content;
}

} // namespace zintra
