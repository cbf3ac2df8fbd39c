/*
 * Packs a folder tree into one archive in three steps: collect the regular files with their names
 * and times, sort them, and hand them to the writer. Nothing is written until the whole tree has
 * been listed, so a listing error leaves no new archive behind.
 */
#include "PakXmlCommands.h"

#include "pak/PakFormat.h"
#include "pak/PakWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace datatool {

namespace fs = std::filesystem;

int RunPakBuild(const CommandArgs& args) {
    if (args.words.size() != 2) {
        std::fprintf(stderr, "usage: datatool pak-build DIR OUT\n");
        return 2;
    }
    const fs::path root = args.words[0];
    const fs::path out = args.words[1];
    std::error_code error;
    if (!fs::is_directory(root, error)) {
        std::fprintf(stderr, "datatool: %s is not a folder\n", root.c_str());
        return 1;
    }

    struct Source {
        std::string name;
        std::string diskPath;
        uint64_t fileTime;
    };
    std::vector<Source> sources;
    fs::recursive_directory_iterator it(root, error);
    // Errors land in the shared error code, which ends the loop; the check after it tells a broken
    // listing from a finished one.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error)) {
            continue;
        }
        // An archive written into the tree it packs is not part of it.
        if (fs::exists(out) && fs::equivalent(it->path(), out, error)) {
            continue;
        }
        // Names are relative to the root and use backslashes: packing "assets", the file
        // assets/img/a.png is stored as img\a.png.
        std::string name = it->path().lexically_relative(root).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        // stat gives the modification time as seconds and nanoseconds, the two parts the
        // conversion takes.
        struct stat st;
        if (::stat(it->path().c_str(), &st) != 0) {
            std::fprintf(stderr, "datatool: cannot read %s\n", it->path().c_str());
            return 1;
        }
        sources.push_back(
            {name, it->path().string(), zintra::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec)});
    }
    if (error) {
        std::fprintf(stderr, "datatool: cannot list %s: %s\n", root.c_str(), error.message().c_str());
        return 1;
    }
    // Byte-wise order of the names, so the same tree always gives the same archive.
    std::sort(sources.begin(), sources.end(),
              [](const Source& a, const Source& b) { return a.name < b.name; });

    zintra::PakWriter writer;
    for (const Source& source : sources) {
        writer.AddDiskFile(source.name, source.fileTime, source.diskPath);
    }
    std::string message;
    if (!writer.Write(out.string(), &message)) {
        std::fprintf(stderr, "datatool: %s\n", message.c_str());
        // Removes whatever a failed write left, so that no partial archive stays under the output
        // name.
        std::remove(out.c_str());
        return 1;
    }
    return 0;
}

} // namespace datatool
