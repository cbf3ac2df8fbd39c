/*
 * Collects files and writes them as one archive: a keyed header and catalogue, then the keyed data
 * of each file in the same order. That order matters, because the catalogue holds sizes but no
 * offsets and the reader finds each file by adding up the sizes before it. Build returns the
 * archive in memory, while Write checks the entries and then streams them to disk, holding one
 * file's data at a time in its buffer.
 */
#include "pak/PakWriter.h"

#include "pak/PakFormat.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace zintra {

namespace {

void PutByte(std::string& out, uint8_t value) {
    out += static_cast<char>(value ^ kPakKey);
}

// Emits the lowest byte first, each one keyed: the 32-bit value 258 has the bytes 02 01 00 00 and
// is stored as 5F 5C 5D 5D.
template <typename T> void PutLittleEndian(std::string& out, T value) {
    for (size_t i = 0; i < sizeof(T); ++i) {
        PutByte(out, static_cast<uint8_t>(value >> (8 * i)));
    }
}

void Key(std::string& bytes) {
    for (char& c : bytes) {
        c = static_cast<char>(static_cast<uint8_t>(c) ^ kPakKey);
    }
}

// Closes the file on every way out of Write. A unique_ptr does not call it for a null pointer, so
// a failed fopen needs no extra test.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

void PakWriter::AddFile(const std::string& name, uint64_t fileTime, std::string bytes) {
    Entry entry;
    entry.name = name;
    entry.fileTime = fileTime;
    // Taken before the move below, after which the length of bytes is no longer known.
    entry.size = bytes.size();
    entry.bytes = std::move(bytes);
    entries_.push_back(std::move(entry));
}

void PakWriter::AddDiskFile(const std::string& name, uint64_t fileTime, const std::string& diskPath) {
    Entry entry;
    entry.name = name;
    entry.fileTime = fileTime;
    entry.diskPath = diskPath;
    std::error_code error;
    // The size is taken now but the contents are read in Write. The form with an error code
    // reports a missing file without throwing.
    entry.size = std::filesystem::file_size(diskPath, error);
    if (error) {
        entry.size = UINT64_MAX; // reported by Write
    }
    entries_.push_back(std::move(entry));
}

std::string PakWriter::Catalogue() const {
    std::string out;
    PutLittleEndian<uint32_t>(out, kPakMagic);
    PutLittleEndian<uint32_t>(out, kPakVersion);
    for (const Entry& entry : entries_) {
        PutByte(out, 0);
        // The length has one byte, so 256 would be stored as 0; Write refuses names over 255
        // before it calls this.
        PutByte(out, static_cast<uint8_t>(entry.name.size()));
        for (char c : entry.name) {
            PutByte(out, static_cast<uint8_t>(c));
        }
        PutLittleEndian<uint32_t>(out, static_cast<uint32_t>(entry.size));
        PutLittleEndian<uint64_t>(out, entry.fileTime);
    }
    PutByte(out, kPakEndFlag);
    return out;
}

std::string PakWriter::Build() const {
    std::string out = Catalogue();
    for (const Entry& entry : entries_) {
        // Keys a copy, so the entry keeps its plain bytes and the archive can be built again.
        std::string keyed = entry.bytes;
        Key(keyed);
        out += keyed;
    }
    return out;
}

bool PakWriter::Write(const std::string& outPath, std::string* error) const {
    auto fail = [&](const std::string& text) {
        if (error != nullptr) {
            *error = text;
        }
        return false;
    };
    // All entries are checked before the output is opened, so one that is refused here leaves an
    // existing file at outPath untouched.
    for (const Entry& entry : entries_) {
        if (entry.name.size() > static_cast<size_t>(kPakMaxNameLength)) {
            return fail("name longer than 255 bytes: " + entry.name);
        }
        // Also catches the UINT64_MAX that AddDiskFile sets when it cannot get a size.
        if (entry.size > UINT32_MAX) {
            return fail("cannot read or too big for an archive: " + entry.name);
        }
    }
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(outPath.c_str(), "wb"));
    if (!out) {
        return fail("cannot write " + outPath);
    }
    std::string catalogue = Catalogue();
    bool ok = std::fwrite(catalogue.data(), 1, catalogue.size(), out.get()) == catalogue.size();
    std::string buffer;
    for (const Entry& entry : entries_) {
        if (!ok) {
            break;
        }
        if (entry.diskPath.empty()) {
            buffer = entry.bytes;
        } else {
            std::unique_ptr<std::FILE, FileCloser> in(std::fopen(entry.diskPath.c_str(), "rb"));
            if (!in) {
                return fail("cannot read " + entry.diskPath);
            }
            // Asks for exactly the size in the catalogue. A file that shrank gives a short read,
            // and one that grew still has a byte for fgetc; either would shift the data of the
            // files after it.
            buffer.resize(entry.size);
            // The catalogue already holds the size: a file that changed meanwhile is an error.
            if (std::fread(buffer.data(), 1, buffer.size(), in.get()) != buffer.size() ||
                std::fgetc(in.get()) != EOF) {
                return fail("file changed while packing: " + entry.diskPath);
            }
        }
        Key(buffer);
        ok = std::fwrite(buffer.data(), 1, buffer.size(), out.get()) == buffer.size();
    }
    // fwrite may only have filled a buffer, so a full disk can first show up in the flush. It is
    // checked here because FileCloser drops the result of fclose.
    if (!ok || std::fflush(out.get()) != 0) {
        return fail("cannot write " + outPath);
    }
    return true;
}

} // namespace zintra
