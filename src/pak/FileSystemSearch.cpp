/*
 * Reads a folder once, keeps the matching entries sorted in memory and hands them out one at a
 * time, so files added or removed later don't disturb a running search. Start splits the pattern
 * at its last separator, resolves the folder part to its spelling on disk, filters the names and
 * fetches the first result through the same Next that callers use afterwards. Wildcards count in
 * the last component only; the folder part is looked up as literal names.
 */
#include "pak/FileSystemSearch.h"

#include "pak/PakFormat.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace zintra {

namespace {

// Only ASCII letters are folded, whatever the locale; other bytes must match exactly.
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) {
            return false;
        }
    }
    return true;
}

bool MatchFrom(const std::string& pattern, size_t p, const std::string& name, size_t n) {
    // Iterative matcher with one backtrack point for the last "*": linear for typical patterns.
    size_t starP = std::string::npos;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            // Lets the last star take one more character and retries the rest of the pattern. For
            // "a*b" on "axxb" the b fails at both x's, starN goes from 1 to 3, and the loop ends
            // with p at 3 and n at 4.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up. Trailing stars may stand for nothing, but anything else left in the
    // pattern means no match.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

} // namespace

// Defined where FileSystemSearch is complete, for the handle's unique_ptr.
PakFindHandle::PakFindHandle() = default;
PakFindHandle::~PakFindHandle() = default;

bool FileSystemSearch::WildcardMatch(const std::string& pattern, const std::string& name) {
    if (MatchFrom(pattern, 0, name, 0)) {
        return true;
    }
    // "NAME.*" also finds a NAME without an extension, and "*.*" finds everything.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0) {
        // "SAVE.*" fails on "save" above for lack of a dot, then matches here as "SAVE".
        return MatchFrom(pattern.substr(0, pattern.size() - 2), 0, name, 0);
    }
    return false;
}

// Builds the result one component at a time, so each lookup happens in a folder already spelled as
// on disk. If the disk holds "data/maps", then "Data\MAPS/" first becomes "data" and then
// "data/maps"; runs of separators shrink to one and a trailing one is dropped.
std::string FileSystemSearch::ResolveOnDisk(const std::string& path) {
    std::string resolved;
    size_t i = 0;
    if (!path.empty() && IsSeparator(path[0])) {
        resolved = "/";
        while (i < path.size() && IsSeparator(path[i])) {
            ++i;
        }
    }
    while (i < path.size()) {
        size_t end = i;
        while (end < path.size() && !IsSeparator(path[end])) {
            ++end;
        }
        std::string component = path.substr(i, end - i);
        while (end < path.size() && IsSeparator(path[end])) {
            ++end;
        }
        i = end;
        // The "." serves only to open the current folder; a relative result gets no "./" in front.
        std::string folder = resolved.empty() ? "." : resolved;
        std::string exact =
            (resolved.empty() || resolved.back() == '/') ? resolved + component : resolved + "/" + component;
        struct stat st;
        // An exact spelling wins over the scan, which matters where "Map" and "map" both exist.
        // The scan takes the first fitting entry in whatever order readdir gives.
        if (component == "." || component == ".." || ::stat(exact.c_str(), &st) == 0) {
            resolved = exact;
            continue;
        }
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) {
            return "";
        }
        std::string found;
        while (dirent* entry = ::readdir(dir)) {
            if (EqualNoCase(entry->d_name, component)) {
                found = entry->d_name;
                break;
            }
        }
        ::closedir(dir);
        if (found.empty()) {
            return "";
        }
        resolved = (resolved.empty() || resolved.back() == '/') ? resolved + found : resolved + "/" + found;
    }
    return resolved;
}

std::unique_ptr<FileSystemSearch> FileSystemSearch::Start(const std::string& pattern, PakFindData* data) {
    size_t cut = pattern.find_last_of("/\\");
    // Keeping the separator makes the folder part of "/name" a "/" rather than empty, which would
    // mean the current folder.
    std::string folderPart = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
    std::string namePattern = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    if (namePattern.empty()) {
        return nullptr;
    }
    std::string folder = ".";
    if (!folderPart.empty()) {
        folder = ResolveOnDisk(folderPart);
        if (folder.empty()) {
            return nullptr;
        }
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return nullptr;
    }
    auto search = std::unique_ptr<FileSystemSearch>(new FileSystemSearch());
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || !WildcardMatch(namePattern, name)) {
            continue;
        }
        struct stat st;
        std::string full = folder + "/" + name;
        // An entry that can't be examined, such as a link to a missing file, is left out of the
        // results.
        if (::stat(full.c_str(), &st) != 0) {
            continue;
        }
        PakFindData match;
        match.attributes = S_ISDIR(st.st_mode) ? kFindAttrDirectory : kFindAttrNormal;
        match.lastWriteTime = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        // The POSIX stat structure has no creation time, so the last write stands in for it.
        match.creationTime = match.lastWriteTime;
        match.lastAccessTime = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
        match.fileSize = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        match.fileName = name;
        search->matches_.push_back(std::move(match));
    }
    ::closedir(dir);
    // readdir promises no order. This one compares bytes, so "B" comes before "a".
    std::sort(search->matches_.begin(), search->matches_.end(),
              [](const PakFindData& a, const PakFindData& b) { return a.fileName < b.fileName; });
    if (!search->Next(data)) {
        return nullptr;
    }
    return search;
}

bool FileSystemSearch::Next(PakFindData* data) {
    if (next_ >= matches_.size()) {
        return false;
    }
    // With null data the match is still consumed and the search moves on.
    if (data != nullptr) {
        *data = matches_[next_];
    }
    ++next_;
    return true;
}

} // namespace zintra
