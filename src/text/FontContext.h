#pragma once

#include <string>
#include <vector>

namespace zintra {

class ErrorReporter;
class ImageSurface;
class RenderDevice;

// Where font descriptors get their layer images: the asset registry, which owns them.
class FontImageSource {
public:
    virtual ~FontImageSource() = default;
    // The loaded image of that name, loading `path` under it when missing; null when it cannot be read.
    virtual ImageSurface* GetOrLoadImage(const std::string& name, const std::string& path) = 0;
};

// What fonts borrow from the application: all may be null (errors then go to standard error, no
// images load, and pre-scaled glyph strips are made in system memory).
struct FontContext {
    ErrorReporter* reporter = nullptr;
    FontImageSource* images = nullptr;
    RenderDevice* device = nullptr;
    // Descriptor files are looked for in these folders, in order.
    std::vector<std::string> resourceFolders{""};
};

} // namespace zintra
