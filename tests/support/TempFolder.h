/*
 * Gives a test its own empty working folder, so that relative paths used by the test and by the
 * code it runs land there. The object's lifetime does the work: construction enters the folder,
 * destruction goes back and deletes it.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A fresh folder that is the working folder while the test runs, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pakXXXXXX").string();
        // mkdtemp replaces the X's in place, hence the writable string.
        path_ = std::filesystem::canonical(::mkdtemp(pattern.data()));
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempFolder() {
        // Leave the folder before deleting it; the error_code overload keeps a failed removal from
        // throwing out of the destructor.
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Writes `bytes` to `relative` (folders made as needed).
    static void Write(const std::filesystem::path& relative, const std::string& bytes) {
        if (relative.has_parent_path()) {
            std::filesystem::create_directories(relative.parent_path());
        }
        std::ofstream out(relative, std::ios::binary);
        out << bytes;
    }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};
