/*
 * Keeps an image's cell grid at least one by one and answers property lookups by name, passing
 * names it does not know to the base class.
 */
#include "gfx/Image.h"

#include <algorithm>

namespace zintra {

void Image::SetCellGrid(int cols, int rows) {
    cols_ = std::max(1, cols);
    rows_ = std::max(1, rows);
}

Value Image::GetProperty(const std::string& name) {
    if (name == "name") {
        return Value::String(name_);
    }
    if (name == "cols") {
        return Value::Int(cols_);
    }
    if (name == "rows") {
        return Value::Int(rows_);
    }
    if (name == "frames") {
        // Counts grid cells, so 4 columns by 2 rows give 8.
        return Value::Int(cols_ * rows_);
    }
    if (name == "frame_width") {
        return Value::Int(CellWidth());
    }
    if (name == "frame_height") {
        return Value::Int(CellHeight());
    }
    return ExtendedPropertyInterface::GetProperty(name);
}

} // namespace zintra
