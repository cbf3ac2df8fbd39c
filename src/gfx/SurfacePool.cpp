/*
 * Keeps off-screen surfaces for reuse: Take hands out the first idle one or makes another, and
 * Return only marks it idle again. The pool keeps ownership throughout, so a pointer from Take
 * must not be used once ReleaseUnused or Clear has removed its surface. Both move entries into a
 * local list under the lock and destroy them after unlocking.
 */
#include "gfx/SurfacePool.h"

#include <algorithm>
#include <iterator>

#include "gfx/ImageSurface.h"

namespace zintra {

// Defined here because destroying the entries needs the complete ImageSurface type.
SurfacePool::~SurfacePool() = default;

ImageSurface* SurfacePool::Take(int width, int height) {
    std::scoped_lock lock(mutex_);
    for (Entry& entry : entries_) {
        if (!entry.busy) {
            ImageSurface* surface = entry.surface.get();
            if (surface->Width() < width || surface->Height() < height) {
                // Each side grows separately and never shrinks: a 200x100 surface asked for
                // 150x300 becomes 200x300.
                surface->Resize(std::max(width, surface->Width()), std::max(height, surface->Height()));
            }
            surface->ClearRect({0, 0, surface->Width(), surface->Height()});
            entry.busy = true;
            entry.takenSinceRelease = true;
            return surface;
        }
    }
    entries_.push_back({std::make_unique<ImageSurface>(device_, width, height), true});
    entries_.back().surface->SetName("layer");
    return entries_.back().surface.get();
}

void SurfacePool::Return(ImageSurface* surface) {
    std::scoped_lock lock(mutex_);
    for (Entry& entry : entries_) {
        if (entry.surface.get() == surface) {
            entry.busy = false;
        }
    }
}

int SurfacePool::ReleaseUnused() {
    std::vector<Entry> doomed;
    {
        std::scoped_lock lock(mutex_);
        // A surface taken and returned since the last call survives this one, loses its mark
        // below, and goes next time unless taken again.
        auto unused = std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& entry) {
            return entry.busy || entry.takenSinceRelease;
        });
        std::move(unused, entries_.end(), std::back_inserter(doomed));
        entries_.erase(unused, entries_.end());
        for (Entry& entry : entries_) {
            entry.takenSinceRelease = false;
        }
    }
    // The surfaces leave the device outside the pool's lock, which Take holds while it makes one.
    return static_cast<int>(doomed.size());
}

void SurfacePool::Clear() {
    std::vector<Entry> doomed;
    {
        std::scoped_lock lock(mutex_);
        doomed.swap(entries_);
    }
}

} // namespace zintra
