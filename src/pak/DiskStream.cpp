#include "pak/DiskStream.h"

#include "pak/PakPath.h"

#include <cwchar>
#include <sys/stat.h>

namespace zintra {

namespace disk {

PakFile* Open(const std::string& path, const char* mode) {
    std::FILE* stream = std::fopen(DiskPath(path).c_str(), mode);
    if (stream == nullptr) {
        return nullptr;
    }
    // The C library opens folders for reading; they are not files to the data.
    struct stat st;
    if (::fstat(fileno(stream), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(stream);
        return nullptr;
    }
    PakFile* file = new PakFile();
    file->disk = stream;
    return file;
}

int Close(PakFile* file) {
    int result = std::fclose(file->disk);
    delete file;
    return result;
}

int Seek(PakFile* file, long offset, int origin) {
    return std::fseek(file->disk, offset, origin);
}

long Tell(PakFile* file) {
    return std::ftell(file->disk);
}

size_t Read(void* buffer, size_t elementSize, size_t count, PakFile* file) {
    if (elementSize == 1 && count == 1) {
        // One byte at a time is how the XML reader reads; a handle belongs to one thread, so
        // the stream's lock is not needed.
        int c = getc_unlocked(file->disk);
        if (c == EOF) {
            return 0;
        }
        *static_cast<unsigned char*>(buffer) = static_cast<unsigned char>(c);
        return 1;
    }
    return std::fread(buffer, elementSize, count, file->disk);
}

int GetChar(PakFile* file) {
    return std::fgetc(file->disk);
}

int UngetChar(int character, PakFile* file) {
    return std::ungetc(character, file->disk);
}

wchar_t* GetWideLine(wchar_t* buffer, int count, PakFile* file) {
    return std::fgetws(buffer, count, file->disk);
}

char* GetLine(char* buffer, int count, PakFile* file) {
    return std::fgets(buffer, count, file->disk);
}

bool AtEnd(PakFile* file) {
    return std::feof(file->disk) != 0;
}

} // namespace disk
} // namespace zintra
