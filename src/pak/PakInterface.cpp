/*
 * Maps .pak archives into memory, builds one ordered catalogue of their files and serves streams
 * and wildcard searches from it. OpenStream tries the disk first; an archived file gets a handle
 * that points straight into the mapping, and the key is removed only as bytes are copied out. The
 * other stream methods pass a handle with a disk part to the disk helpers and treat the rest as a
 * byte range with a position. Searches report archive matches first and then go on to the file
 * system. Catalogue records and open handles point into the mappings, which therefore stay until
 * the destructor.
 */
#include "pak/PakInterface.h"

#include "pak/DiskStream.h"
#include "pak/FileSystemSearch.h"
#include "pak/PakFiles.h"
#include "pak/PakFormat.h"
#include "pak/PakPath.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zintra {

namespace {

// Reads the keyed catalogue straight from the mapped view; every read is checked against the
// end of the mapping, so a short or hostile file can only end the catalogue early.
class CatalogueReader {
public:
    CatalogueReader(const uint8_t* base, size_t size) : base_(base), size_(size) {}

    bool Byte(uint8_t& out) {
        if (position_ >= size_) {
            return false;
        }
        out = base_[position_++] ^ kPakKey;
        return true;
    }

    // Builds the value from its lowest byte up, so the result does not depend on the machine's
    // byte order or on the alignment of the mapped bytes. Nothing is consumed when fewer than
    // sizeof(T) bytes remain.
    template <typename T> bool LittleEndian(T& out) {
        if (size_ - position_ < sizeof(T)) {
            return false;
        }
        out = 0;
        for (size_t i = 0; i < sizeof(T); ++i) {
            // The XOR is done in int, so it is cut back to a byte before being widened to T;
            // without that widening, a shift of 32 or more for a 64-bit value would be undefined.
            out |= static_cast<T>(static_cast<uint8_t>(base_[position_ + i] ^ kPakKey)) << (8 * i);
        }
        position_ += sizeof(T);
        return true;
    }

    bool Text(size_t length, std::string& out) {
        if (size_ - position_ < length) {
            return false;
        }
        out.resize(length);
        for (size_t i = 0; i < length; ++i) {
            out[i] = static_cast<char>(base_[position_ + i] ^ kPakKey);
        }
        position_ += length;
        return true;
    }

    size_t Position() const { return position_; }

private:
    const uint8_t* base_;
    size_t size_;
    // Stays at or below size_, because each read checks the remaining length before it advances.
    // The subtraction size_ - position_ relies on this and would wrap to a huge value otherwise.
    size_t position_ = 0;
};

// Accepts only plain reading, in either case. "r+" is refused because it also asks for writing,
// which a read-only mapping cannot give.
bool IsReadMode(const char* mode) {
    std::string lower;
    for (const char* c = mode; *c != '\0'; ++c) {
        lower += static_cast<char>((*c >= 'A' && *c <= 'Z') ? *c - 'A' + 'a' : *c);
    }
    return lower == "r" || lower == "rb" || lower == "rt";
}

// Copies archived bytes while removing the key; written as a plain loop so it vectorizes.
void CopyUnkeyed(uint8_t* out, const uint8_t* in, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        out[i] = in[i] ^ kPakKey;
    }
}

} // namespace

PakInterface::PakInterface() {
    RegisterPakInterface(this);
}

PakInterface::~PakInterface() {
    // Unregistering comes before the unmapping. Archived handles point into these views, so none
    // may be read once the layer is gone.
    UnregisterPakInterface(this);
    for (const std::unique_ptr<Archive>& archive : archives_) {
        ::munmap(const_cast<uint8_t*>(archive->base), archive->size);
    }
}

bool PakInterface::MountArchive(const std::string& path) {
    int fd = ::open(DiskPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st;
    // An empty file is turned away here because mmap refuses a length of zero.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return false;
    }
    size_t size = static_cast<size_t>(st.st_size);
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd); // the mapping keeps the file
    if (view == MAP_FAILED) {
        return false;
    }
    auto archive = std::make_unique<Archive>();
    archive->path = path;
    archive->base = static_cast<const uint8_t*>(view);
    archive->size = size;
    // Records keep this raw pointer. It stays valid when archives_ grows, since the vector moves
    // the unique_ptr and not the Archive it owns.
    const Archive* mounted = archive.get();
    archives_.push_back(std::move(archive));

    // The archive file itself is an entry too, under its path as given.
    Record self;
    self.archive = mounted;
    self.storedName = path;
    self.fileTime = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    self.start = 0;
    // Record sizes have 32 bits, so for a larger archive this entry is capped at 4294967295 bytes.
    self.size = static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX));
    catalogue_[PakUpperCase(path)] = self;

    CatalogueReader reader(mounted->base, size);
    uint32_t magic = 0;
    uint32_t version = 0;
    if (!reader.LittleEndian(magic) || magic != kPakMagic) {
        return false;
    }
    if (!reader.LittleEndian(version) || version != kPakVersion) {
        return false;
    }

    // Holds a name and its record until the whole catalogue has been read, because the position of
    // the data is not known before that.
    struct Pending {
        std::string name;
        Record record;
    };
    std::vector<Pending> pending;
    // Offset of the next file's data from the end of the catalogue. The archive stores no offsets:
    // data lies in record order, so each start is the sum of the sizes before it. It has 64 bits
    // so that adding 32-bit sizes does not wrap.
    uint64_t runningStart = 0;
    uint8_t flags = 0;
    while (reader.Byte(flags) && (flags & kPakEndFlag) == 0) {
        uint8_t nameLength = 0;
        Pending entry;
        uint32_t fileSize = 0;
        if (!reader.Byte(nameLength) || !reader.Text(nameLength, entry.name) ||
            !reader.LittleEndian(fileSize) || !reader.LittleEndian(entry.record.fileTime)) {
            break; // cut short: the catalogue ends where the reads stop
        }
        entry.record.archive = mounted;
        entry.record.storedName = entry.name;
        entry.record.start = runningStart;
        entry.record.size = fileSize;
        runningStart += fileSize;
        pending.push_back(std::move(entry));
    }
    uint64_t catalogueEnd = reader.Position();
    for (Pending& entry : pending) {
        // Turns the relative start into an offset in the file. With two 5-byte names and sizes 100
        // and 50, the catalogue takes 8 + 19 + 19 + 1 = 47 bytes, so the starts 0 and 100 become
        // 47 and 147. The check below compares the start with the size first, which keeps its
        // subtraction from wrapping.
        entry.record.start += catalogueEnd;
        // Data that would lie past the end of the file is never served.
        if (entry.record.start > size || size - entry.record.start < entry.record.size) {
            continue;
        }
        catalogue_[PakUpperCase(entry.name)] = std::move(entry.record); // the last one wins
    }
    return true;
}

PakFile* PakInterface::OpenStream(const std::string& path, const char* mode) {
    if (PakFile* file = disk::Open(path, mode)) {
        return file; // a loose file overrides the archived one
    }
    if (!IsReadMode(mode)) {
        return nullptr;
    }
    // Stored names were only upper-cased when mounted, while the requested path is fully
    // normalized, so an archive name must already use single "\" separators to be found.
    auto it = catalogue_.find(NormalizePakPath(path));
    if (it == catalogue_.end()) {
        return nullptr;
    }
    PakFile* file = new PakFile();
    file->data = it->second.archive->base + it->second.start;
    file->size = it->second.size;
    return file;
}

int PakInterface::CloseStream(PakFile* file) {
    if (file == nullptr) {
        return -1;
    }
    if (file->disk != nullptr) {
        return disk::Close(file);
    }
    // Only the handle is freed; the bytes belong to the archive's mapping.
    delete file;
    return 0;
}

int PakInterface::SeekStream(PakFile* file, long offset, int origin) {
    if (file == nullptr) {
        return -1;
    }
    if (file->disk != nullptr) {
        return disk::Seek(file, offset, origin);
    }
    // Signed and 64 bits wide, so a move before the start gives a negative number that the clamp
    // turns into 0. With size 100 and position 90, moving by 20 gives 110, which becomes 100, and
    // the call still returns 0.
    int64_t target;
    switch (origin) {
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = static_cast<int64_t>(file->position) + offset;
            break;
        case SEEK_END:
            target = static_cast<int64_t>(file->size) + offset;
            break;
        default:
            return -1;
    }
    file->position = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, file->size));
    return 0;
}

long PakInterface::TellStream(PakFile* file) {
    if (file == nullptr) {
        return -1;
    }
    // Counts stored bytes, including the carriage returns that GetStreamChar skips.
    return file->disk != nullptr ? disk::Tell(file) : static_cast<long>(file->position);
}

size_t PakInterface::ReadStream(void* buffer, size_t elementSize, size_t count, PakFile* file) {
    if (file == nullptr || elementSize == 0 || count == 0) {
        return 0;
    }
    if (file->disk != nullptr) {
        return disk::Read(buffer, elementSize, count, file);
    }
    if (elementSize == 1 && count == 1) {
        // The XML reader reads one byte at a time: keep that path short.
        if (file->position >= file->size) {
            return 0;
        }
        *static_cast<uint8_t*>(buffer) = file->data[file->position++] ^ kPakKey;
        return 1;
    }
    // A product too big for size_t is replaced by SIZE_MAX, and the next line cuts it to what is
    // left. With 10 bytes left, 3 elements of 4 bytes want 12, copy 10, move the position by 10
    // and return 2.
    size_t wanted = count > SIZE_MAX / elementSize ? SIZE_MAX : elementSize * count;
    size_t bytes = std::min<size_t>(wanted, file->size - file->position);
    CopyUnkeyed(static_cast<uint8_t*>(buffer), file->data + file->position, bytes);
    file->position += static_cast<uint32_t>(bytes);
    return bytes / elementSize;
}

int PakInterface::GetStreamChar(PakFile* file) {
    if (file == nullptr) {
        return -1;
    }
    if (file->disk != nullptr) {
        return disk::GetChar(file);
    }
    // Skips carriage returns until another byte or the end is found, so "a\r\n" gives 'a', '\n'
    // and then -1. ReadStream does not filter them.
    while (file->position < file->size) {
        uint8_t c = file->data[file->position++] ^ kPakKey;
        if (c != '\r') {
            return c;
        }
    }
    return -1;
}

int PakInterface::UngetStreamChar(int character, PakFile* file) {
    if (file == nullptr) {
        return -1;
    }
    if (file->disk != nullptr) {
        return disk::UngetChar(character, file);
    }
    // Steps back one byte; the character itself is not needed since the bytes stay in the view.
    if (file->position > 0) {
        // After "\r\n" has been read as '\n', one step back lands on the '\n' itself, so the next
        // read returns it again.
        --file->position;
    }
    return character;
}

wchar_t* PakInterface::GetStreamWideLine(wchar_t* buffer, int count, PakFile* file) {
    if (file != nullptr && file->disk != nullptr) {
        return disk::GetWideLine(buffer, count, file);
    }
    return buffer;
}

char* PakInterface::GetStreamLine(char* buffer, int count, PakFile* file) {
    if (file == nullptr || buffer == nullptr || count <= 0) {
        return nullptr;
    }
    if (file->disk != nullptr) {
        return disk::GetLine(buffer, count, file);
    }
    int stored = 0;
    // Leaves room for the terminating zero. With a count of 5, the line "abcdef" is returned as
    // "abcd" and the next call goes on at 'e'.
    while (stored < count - 1) {
        int c = GetStreamChar(file);
        if (c < 0) {
            break;
        }
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    // Nothing stored means the end of the file, except with a count of 1, where the loop cannot
    // run and the result is an empty string.
    if (stored == 0 && count > 1) {
        return nullptr;
    }
    buffer[stored] = '\0';
    return buffer;
}

bool PakInterface::StreamAtEnd(PakFile* file) {
    if (file == nullptr) {
        return true;
    }
    return file->disk != nullptr ? disk::AtEnd(file) : file->position >= file->size;
}

// Reports one match per call and remembers its key in the search, so the next call resumes just
// after it. The first "*" is the wildcard; the text before it must begin the key and the text
// after it must end it.
bool PakInterface::SearchArchives(PakFindHandle* search, PakFindData* data) const {
    size_t star = search->pattern.find('*');
    if (star == std::string::npos) {
        return false;
    }
    std::string prefix = search->pattern.substr(0, star);
    std::string rest = search->pattern.substr(star + 1);
    // An ending of ".*" accepts names without a dot too, so "FONTS\*.*" also matches
    // "FONTS\README".
    bool anyEnding = rest.empty() || rest == ".*";
    // Keys are ordered, so every key that begins with the prefix lies in one run.
    auto it = search->reportedAny ? catalogue_.upper_bound(search->lastKey) : catalogue_.lower_bound(prefix);
    for (; it != catalogue_.end(); ++it) {
        const std::string& key = it->first;
        if (key.compare(0, prefix.size(), prefix) != 0) {
            if (key > prefix) {
                break;
            }
            continue;
        }
        // The length test comes first because key.size() - rest.size() would wrap for a key
        // shorter than the ending.
        bool matches = anyEnding || (key.size() >= rest.size() &&
                                     key.compare(key.size() - rest.size(), rest.size(), rest) == 0);
        if (!matches) {
            continue;
        }
        if (data != nullptr) {
            const Record& record = it->second;
            // The name is reported without its folder and in its stored case: "Fonts\Big.txt"
            // gives "Big.txt".
            size_t slash = record.storedName.find_last_of('\\');
            data->attributes = kFindAttrNormal; // archive matches are always files
            data->fileName =
                slash == std::string::npos ? record.storedName : record.storedName.substr(slash + 1);
            data->fileSize = record.size;
            data->creationTime = record.fileTime;
            data->lastAccessTime = record.fileTime;
            data->lastWriteTime = record.fileTime;
        }
        search->lastKey = key;
        search->reportedAny = true;
        return true;
    }
    return false;
}

PakFindHandle* PakInterface::FindFirstMatch(const std::string& pattern, PakFindData* data) {
    auto search = std::make_unique<PakFindHandle>();
    search->pattern = NormalizePakPath(pattern);
    if (SearchArchives(search.get(), data)) {
        // Ownership passes to the caller, who gives the search back to EndFind. When neither
        // source has a match, the unique_ptr frees it.
        return search.release();
    }
    search->system = FileSystemSearch::Start(search->pattern, data);
    return search->system ? search.release() : nullptr;
}

bool PakInterface::FindNextMatch(PakFindHandle* search, PakFindData* data) {
    if (search == nullptr) {
        return false;
    }
    // A system search exists only once the archives have no more matches, so they are not asked
    // again.
    if (search->system) {
        return search->system->Next(data);
    }
    if (SearchArchives(search, data)) {
        return true;
    }
    // Starting the system search also delivers its first match into data, so Next is not called
    // here.
    search->system = FileSystemSearch::Start(search->pattern, data);
    return search->system != nullptr;
}

bool PakInterface::EndFind(PakFindHandle* search) {
    delete search;
    return true;
}

} // namespace zintra
