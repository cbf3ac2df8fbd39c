#pragma once

#include "pak/PakFile.h"

#include <memory>
#include <string>
#include <vector>

namespace zintra {

// The file-system half of the wildcard search: a folder path followed by a name pattern with
// "*" and "?" (separators "\" or "/"). Like the searches the data was written for, folder names
// and the pattern match without regard to case, and "NAME.*" also finds "NAME". Used by the
// archive layer and by the file helpers when no layer is registered.
class FileSystemSearch {
public:
    // Null when nothing matches; otherwise the first match is in `data`.
    static std::unique_ptr<FileSystemSearch> Start(const std::string& pattern, PakFindData* data);

    // The next match, in name order; false when there is none left.
    bool Next(PakFindData* data);

    // Whether `name` matches the wildcard `pattern`, without regard to case.
    static bool WildcardMatch(const std::string& pattern, const std::string& name);

    // Resolves `path` (separators of either kind) to an existing file or folder on disk, matching
    // each component without regard to case when the exact spelling does not exist. Empty when
    // nothing fits.
    static std::string ResolveOnDisk(const std::string& path);

private:
    std::vector<PakFindData> matches_;
    size_t next_ = 0;
};

} // namespace zintra
