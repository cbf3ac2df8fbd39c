#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace zintra {

class ImageSurface;
class RenderDevice;

// Off-screen layer surfaces, reused and grown. Owned by the render device (one per process);
// guarded by its own lock because contexts on several threads may take layers.
class SurfacePool {
public:
    explicit SurfacePool(RenderDevice* device) : device_(device) {}
    ~SurfacePool();

    // An idle surface at least this large, cleared; or a new one.
    ImageSurface* Take(int width, int height);
    void Return(ImageSurface* surface);
    // Deletes the idle surfaces that nothing took since the last call, for a change of screen: a
    // layer that two nested layers needed once would otherwise hold a screen's worth of memory
    // for good. Returns how many went.
    int ReleaseUnused();
    // Deletes every surface (idle or not); the device calls it when it releases its resources.
    void Clear();

private:
    struct Entry {
        std::unique_ptr<ImageSurface> surface;
        bool busy = false;
        bool takenSinceRelease = true;
    };
    RenderDevice* device_;
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace zintra
