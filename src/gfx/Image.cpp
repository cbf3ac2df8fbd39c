#include "gfx/Image.h"

#include <algorithm>

namespace zintra {

void Image::SetCellGrid(int cols, int rows) {
    cols_ = std::max(1, cols);
    rows_ = std::max(1, rows);
}

PropertyValue Image::GetProperty(const std::string& name) {
    if (name == "name") {
        return name_;
    }
    if (name == "cols") {
        return cols_;
    }
    if (name == "rows") {
        return rows_;
    }
    if (name == "frames") {
        return cols_ * rows_;
    }
    if (name == "frame_width") {
        return CellWidth();
    }
    if (name == "frame_height") {
        return CellHeight();
    }
    return ExtendedPropertyInterface::GetProperty(name);
}

} // namespace zintra
