#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Matrix4.h"
#include "core/Rect.h"
#include "expr/ExtendedPropertyInterface.h"

namespace zintra {

class ImageSurface;

// One trimmed frame: the stored rectangle inside the surface, where it sits inside the untrimmed frame,
// and the untrimmed size.
struct ImageFrame {
    float sourceX = 0;
    float sourceY = 0;
    float sourceWidth = 0;
    float sourceHeight = 0;
    float offsetX = 0;
    float offsetY = 0;
    float frameWidth = 0;
    float frameHeight = 0;
};

// One picture packed into an atlas page: its cell grid and its frames, which follow each other in the
// page's frame table from firstFrame.
struct AtlasPieceRecord {
    std::string name;
    int cols = 1;
    int rows = 1;
    int firstFrame = 0;
    std::vector<ImageFrame> frames;
};

// A named picture divided into cells (a grid of equal frames) or described by trimmed frames. Images
// are owned by the asset registry and looked up by name; other objects hold plain pointers to them.
class Image : public ExtendedPropertyInterface {
public:
    ~Image() override = default;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }
    int ImageWidth() const { return width_; }
    int ImageHeight() const { return height_; }
    int NominalWidth() const { return nominalWidth_; }
    int NominalHeight() const { return nominalHeight_; }
    // Pixels are stored with colour multiplied by alpha.
    bool IsPremultiplied() const { return premultiplied_; }
    void SetPremultiplied(bool on) { premultiplied_ = on; }
    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    // At least one each.
    void SetCellGrid(int cols, int rows);
    int FrameCount() const { return rows_ * cols_; }

    virtual int CellWidth() const = 0;
    virtual int CellHeight() const = 0;
    virtual int NominalCellWidth() const = 0;
    virtual int NominalCellHeight() const = 0;
    virtual int Flags() const = 0;
    virtual bool IsAtlasPage() const { return false; }
    virtual ImageSurface* GetSurface() = 0;
    // The surface to draw for a frame. The source rectangle (relative to the frame; the whole frame when
    // absent) comes back in surface coordinates, cut to the stored part of a trimmed frame, with (x, y)
    // or the matrix moved to match. Null when nothing of the frame is stored there.
    virtual ImageSurface* ResolveFrame(int frame, float& x, float& y, std::optional<FRect>& source,
                                       Matrix4* matrix) = 0;
    // ARGB of (x, y) inside the untrimmed frame; 0 outside the stored part.
    virtual uint32_t GetPixel(int x, int y, int frame) = 0;
    // Pixels can be read straight from system memory.
    virtual bool HasDirectPixels() const = 0;
    // A new child image that draws the same frames from its own pixels; the caller owns it.
    virtual std::unique_ptr<ImageSurface> CreateChild() = 0;
    virtual IRect CellRect(int col, int row) const = 0;
    virtual IRect CellRectOf(int index) const = 0;
    virtual IRect NominalCellRect(int col, int row) const = 0;
    virtual IRect NominalCellRectOf(int index) const = 0;
    virtual ImageSurface* AsSurface() { return nullptr; }
    virtual void Purge() {}

    // "name", "cols", "rows", "frames", "frame_width", "frame_height".
    Value GetProperty(const std::string& name) override;

protected:
    std::string name_;
    int width_ = 0;
    int height_ = 0;
    int nominalWidth_ = 0;
    int nominalHeight_ = 0;
    std::string path_;
    bool premultiplied_ = true;
    int rows_ = 1;
    int cols_ = 1;
};

} // namespace zintra
