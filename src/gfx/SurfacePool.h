#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace zintra {

class ImageSurface;
class RenderDevice;

// Off-screen layer surfaces, reused and only ever grown. Owned by the render device (one per
// process); guarded by its own lock because contexts on several threads may take layers.
class SurfacePool {
public:
    explicit SurfacePool(RenderDevice* device) : device_(device) {}
    ~SurfacePool();

    // An idle surface at least this large, cleared; or a new one.
    ImageSurface* Take(int width, int height);
    void Return(ImageSurface* surface);
    // Deletes every surface (idle or not); the device calls it when it releases its resources.
    void Clear();

private:
    struct Entry {
        std::unique_ptr<ImageSurface> surface;
        bool busy = false;
    };
    RenderDevice* device_;
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace zintra
