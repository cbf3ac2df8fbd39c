/*
 * Brings paths into the two forms the archive layer needs: upper-cased keys with "\" for the
 * catalogue and "/" paths for the disk. NormalizePakPath first strips the working folder from a
 * path that begins with a separator, then splits the rest into components, resolves the dots and
 * joins what is left. It works on the text alone, apart from asking for the working folder, so the
 * named file need not exist.
 */
#include "pak/PakPath.h"

#include <unistd.h>
#include <vector>

namespace zintra {

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string WorkingFolder() {
    std::vector<char> buffer(4096);
    // Doubles the buffer until the path fits. A failure for another reason takes the same route
    // and ends with an empty string once the buffer has grown past 1 MiB.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (buffer.size() > (1u << 20)) {
            return "";
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// Removes the working folder and its separator from the front of an absolute path inside it.
std::string RelativeToWorkingFolder(const std::string& path) {
    std::string cwd = WorkingFolder();
    if (cwd.empty()) {
        return path;
    }
    size_t i = 0;
    size_t j = 0;
    // Compare separator runs as one separator and letters without case, as the keys do.
    while (i < cwd.size() && j < path.size()) {
        if (IsSeparator(cwd[i]) && IsSeparator(path[j])) {
            while (i < cwd.size() && IsSeparator(cwd[i])) {
                ++i;
            }
            while (j < path.size() && IsSeparator(path[j])) {
                ++j;
            }
        } else if (Upper(cwd[i]) == Upper(path[j])) {
            ++i;
            ++j;
        } else {
            return path;
        }
    }
    // Leftover working folder means the path lies outside it. Leftover path must start at a
    // separator, or "/home/gameold/x" would count as inside "/home/game". The root folder "/" is
    // exempt because its only separator was already matched.
    if (i < cwd.size() || (j < path.size() && !IsSeparator(path[j]) && cwd != "/")) {
        return path;
    }
    while (j < path.size() && IsSeparator(path[j])) {
        ++j;
    }
    return path.substr(j);
}

} // namespace

std::string PakUpperCase(const std::string& text) {
    std::string result = text;
    for (char& c : result) {
        c = Upper(c);
    }
    return result;
}

std::string NormalizePakPath(const std::string& path) {
    std::string rest = (!path.empty() && IsSeparator(path[0])) ? RelativeToWorkingFolder(path) : path;
    // Tested after the working folder is gone, so only a path outside it keeps its leading
    // separator.
    bool leading = !rest.empty() && IsSeparator(rest[0]);
    bool trailing = !rest.empty() && IsSeparator(rest.back());
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && IsSeparator(rest[i])) {
            ++i;
        }
        size_t end = i;
        while (end < rest.size() && !IsSeparator(rest[end])) {
            ++end;
        }
        if (end == i) {
            break;
        }
        std::string part = PakUpperCase(rest.substr(i, end - i));
        i = end;
        if (part == ".") {
            continue;
        }
        // A ".." with nothing to remove is kept, and so is one after another "..": "../../a"
        // becomes "..\..\A", while "a/../b" becomes "B".
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string result = leading ? "\\" : "";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) {
            result += '\\';
        }
        result += parts[k];
    }
    // "fonts/" keeps its end as "FONTS\", but "a/../" leaves no component and gives an empty
    // string.
    if (trailing && !parts.empty()) {
        result += '\\';
    }
    return result;
}

std::string DiskPath(const std::string& path) {
    std::string result = path;
    for (char& c : result) {
        if (c == '\\') {
            c = '/';
        }
    }
    return result;
}

} // namespace zintra
