#pragma once

#include <string>

namespace zintra::platform {

// Shows a plain message box; without a display the text goes to standard error. Returns 1 (OK).
int ShowMessageBox(const std::string& caption, const std::string& text, bool errorIcon);

bool SetClipboardText(const std::string& text);
std::string GetClipboardText();

// Keeps mouse events coming while buttons are held outside the window.
void CaptureMouse(bool on);

// The pointer's position in the window's client coordinates.
void MousePosition(int& x, int& y);

// System cursors of the window layer.
enum class SystemCursor { Arrow, Hand, IBeam, No, SizeAll, SizeNeSw, SizeNs, SizeNwSe, SizeWe, Hidden };
void ShowSystemCursor(SystemCursor cursor);

// The per-user data folder "$XDG_DATA_HOME/COMPANY/PRODUCT/" (default ~/.local/share/...), or the
// folder named by GLIMMORA_DATA_HOME when that is set; created when missing. Ends in '/'.
// Empty when no folder can be made.
std::string ApplicationDataFolder(const std::string& company, const std::string& product);

// Replaces a file's content as one step: the text goes to a temporary file beside it, reaches the
// disk, and is renamed over the old file, so a crash leaves either the old or the new file. The
// file's folders are made when missing; a new file gets `mode` (0600: the user's only). False when
// the file could not be written.
bool WriteFileAtomically(const std::string& path, const std::string& text, unsigned mode = 0644);

// The folder holding the running executable, ending in '/'.
std::string ExecutableFolder();
std::string ExecutablePath();
std::string WorkingFolder();
bool ChangeWorkingFolder(const std::string& folder);

// SIGTERM and SIGINT only set a flag; the frame loop polls it and shuts down cleanly.
void InstallTerminationHandlers();
bool TerminationRequested();

// Hands the heap's free pages back to the system. The C library keeps freed memory for later
// allocations, so a process that dropped a whole screen's pictures would otherwise go on holding
// them. Walks the heap: for moments like a change of screen, not for every frame.
void ReturnFreeMemory();

// The bytes the program holds from the C library's heap (large blocks included), or -1 where it
// cannot say (another C library, or a sanitizer's allocator, which keeps its own books).
long long HeapBytesInUse();

// Every thread allocates from the one heap. Otherwise each thread that allocates beside another
// (the GL driver's rasterizers, one per processor, and the loaders) gets a heap of its own, and
// each keeps its own free memory. Before the first thread starts.
void ShareOneHeapBetweenThreads();

// Large blocks (pictures, sounds) get pages of their own, which go back to the system as soon as
// they are freed. Otherwise the C library raises its threshold after the first large free, and
// later pictures fragment the heap, which then stays at its largest for good.
void KeepLargeBlocksOutOfTheHeap();

// Starts a program with its arguments, never through a shell. True when it started.
bool StartProgram(const std::string& program, const std::string& argument);

} // namespace zintra::platform
