#pragma once

namespace zintra {

// A PropertyReference is the int by which scripts hand a live number (a widget's "x_ptr", a
// binder's elapsed time, a counter of the game) to a consumer that reads or writes it every frame.
// Ints are narrower than addresses, so the references are numbers handed out by this process-wide
// table. An owner releases its references before the numbers die; a released or unknown reference
// resolves to null, so a stale one reads as 0 instead of touching freed memory.
//
// Main thread only, like the rest of the animation engine.
class PropertyReference {
public:
    // The reference for a live float or int; the same address always gets the same reference.
    static int ForFloat(float* target);
    static int ForInt(int* target);

    // The live number behind a reference, or null when the reference is 0, unknown, released or
    // designates the other kind of number.
    static float* ResolveFloat(int reference);
    static int* ResolveInt(int reference);

    // Reads through a reference as a real or as an int, converting between the two kinds; 0 when
    // the reference resolves to nothing.
    static float ReadReal(int reference);
    static int ReadInt(int reference);

    // Forgets every reference to an address in [begin, end): called by an object that handed out
    // references to its own members, before it is destroyed.
    static void ReleaseRange(const void* begin, const void* end);
};

} // namespace zintra
