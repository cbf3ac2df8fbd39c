/*
 * Puts plain functions over SDL, the C library and the operating system for dialogs, clipboard,
 * pointer, folders, files, heap settings and starting programs. Failures come back as false, an
 * empty string or a fallback value, not as exceptions of its own making. Two objects keep their
 * state between calls: the termination flag, set by the signal handler and read by the frame loop,
 * and the table of cursors already made. The heap settings belong at startup, before other threads
 * allocate.
 */
#include "platform/System.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

namespace zintra::platform {

namespace {

// Nothing sets this back to false, so a request stays visible however late it is polled.
std::atomic<bool> terminationRequested{false};

void OnTerminationSignal(int) {
    // A signal can interrupt any code, even an allocation, so the handler does no more than store
    // the flag.
    terminationRequested.store(true);
}

// mkdir -p for an absolute path; true when the folder exists afterwards.
bool MakeFolders(const std::string& path) {
    // Starting at 1 skips the leading slash. For "/a/b" the cuts fall at 2 and 4, making "/a" and
    // then "/a/b".
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    // EEXIST also comes back when a plain file has the name, so the final path is checked to be a
    // folder.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

} // namespace

int ShowMessageBox(const std::string& caption, const std::string& text, bool errorIcon) {
    Uint32 flags = errorIcon ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    // Boxes come before the video layer starts too (a bad command line): then the driver is the
    // one asked for, and a box is tried when any may work.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) {
        driver = SDL_getenv("SDL_VIDEODRIVER");
    }
    // No known driver counts as having a display; if the box then fails, the text still reaches
    // standard error.
    bool hasDisplay =
        driver == nullptr || (SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0);
    if (!hasDisplay || SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) != 0) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
    return 1;
}

bool SetClipboardText(const std::string& text) {
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string GetClipboardText() {
    char* text = SDL_GetClipboardText();
    std::string result = text != nullptr ? text : "";
    // SDL hands over the text's ownership, so it is freed here once copied; SDL_free accepts null.
    SDL_free(text);
    return result;
}

void CaptureMouse(bool on) {
    SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void MousePosition(int& x, int& y) {
    SDL_GetMouseState(&x, &y);
}

void ShowSystemCursor(SystemCursor cursor) {
    // Each cursor is made on first use and reused. A failed creation leaves its slot null, so the
    // next call tries again and the present shape stays meanwhile.
    static SDL_Cursor* cursors[10] = {};
    if (cursor == SystemCursor::Hidden) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // Indexed by the enum's value, so the order must match SystemCursor: IBeam is 2 and finds the
    // third entry. Hidden has no entry and must return before this lookup.
    static const SDL_SystemCursor kinds[] = {
        SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_IBEAM,
        SDL_SYSTEM_CURSOR_NO,     SDL_SYSTEM_CURSOR_SIZEALL,  SDL_SYSTEM_CURSOR_SIZENESW,
        SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZEWE,
    };
    int index = static_cast<int>(cursor);
    if (cursors[index] == nullptr) {
        cursors[index] = SDL_CreateSystemCursor(kinds[index]);
    }
    if (cursors[index] != nullptr) {
        SDL_SetCursor(cursors[index]);
    }
    SDL_ShowCursor(SDL_ENABLE);
}

std::string ApplicationDataFolder(const std::string& company, const std::string& product) {
    std::string base;
    // An override is used as it stands, without company and product below it; an empty one counts
    // as not set.
    if (const char* overridden = std::getenv("GLIMMORA_DATA_HOME"); overridden != nullptr && *overridden) {
        base = WithSlash(overridden);
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        base = WithSlash(xdg) + company + "/" + product + "/";
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        base = WithSlash(home) + ".local/share/" + company + "/" + product + "/";
    } else {
        return "";
    }
    return MakeFolders(base.substr(0, base.size() - 1)) ? base : "";
}

bool WriteFileAtomically(const std::string& path, const std::string& text, unsigned mode) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // create_directories also returns false when the folder was already there, so only the error
    // code tells a failure.
    if (!folder.empty() && !std::filesystem::create_directories(folder, error) && error) {
        return false;
    }
    // Beside the target, so the rename stays within one file system; the process id keeps two
    // processes from sharing a temporary file.
    std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        return false;
    }
    bool written = fchmod(fd, mode) == 0; // a leftover temporary file may have had other rights
    // A write may take only part: with 4 of 10 bytes done, the next one sends 6 from offset 4. A
    // result of 0 counts as failure, or the loop could spin.
    for (size_t done = 0; written && done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        written = n > 0;
        done += written ? static_cast<size_t>(n) : 0;
    }
    // The content must reach the disk before the rename, or a crash could leave the new name on
    // incomplete data.
    written = written && fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed write.
    written = close(fd) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    // Make the rename itself durable; failing here loses nothing already written.
    int directory = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
    return true;
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0) {
        return "";
    }
    return std::string(buffer, static_cast<size_t>(length));
}

std::string ExecutableFolder() {
    std::string path = ExecutablePath();
    size_t slash = path.rfind('/');
    // The slash is kept: "/opt/app/game" gives "/opt/app/". An empty path has no slash and gives
    // "./".
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string WorkingFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof(buffer)) != nullptr ? WithSlash(buffer) : "./";
}

bool ChangeWorkingFolder(const std::string& folder) {
    return chdir(folder.c_str()) == 0;
}

void InstallTerminationHandlers() {
    // Zeroed flags mean no SA_RESTART: a blocked call may return EINTR, which the write loop above
    // retries.
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

long long HeapBytesInUse() {
#if defined(__GLIBC__)
    struct mallinfo2 info = mallinfo2();
    // Blocks with pages of their own are counted apart from the heap's: 3 MB and 5 MB give 8 MB.
    long long bytes = static_cast<long long>(info.uordblks + info.hblkhd);
    return bytes > 0 ? bytes : -1;
#else
    return -1;
#endif
}

void ShareOneHeapBetweenThreads() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

void KeepLargeBlocksOutOfTheHeap() {
#if defined(__GLIBC__)
    // Fixing the large-block threshold also fixes the trim threshold at the same 128 KB, and then
    // every free at the top of the heap hands pages back that the next frame faults in again. The
    // heap is trimmed on purpose at screen changes and quiet moments instead.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Set after the other threshold; up to 64 MB may lie free at the heap's top until
    // ReturnFreeMemory trims it.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

bool TerminationRequested() {
    return terminationRequested.load();
}

bool StartProgram(const std::string& program, const std::string& argument) {
    pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        // A grandchild runs the program so that nobody has to wait for it.
        if (fork() == 0) {
            execlp(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
        }
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice. The grandchild also ends here when execlp fails.
        _exit(0);
    }
    int status = 0;
    // The child exits at once, so this wait is short and leaves no zombie.
    waitpid(child, &status, 0);
    return true;
}

} // namespace zintra::platform
