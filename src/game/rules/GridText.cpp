#include "game/rules/GridText.h"

#include <string_view>

namespace glimmora {

namespace {

// Calls rowFn(row) for each non-empty space-separated piece; the XML reader has already folded
// every run of white space into one space, but doubled spaces must still not make empty rows.
template <typename RowFn> void ForEachRow(const std::string& text, RowFn rowFn) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            rowFn(std::string_view(text).substr(start, end - start));
        }
        start = end + 1;
    }
}

void AppendToColumn(ColumnGrid& grid, size_t column, int32_t value) {
    if (grid.size() <= column) {
        grid.resize(column + 1);
    }
    grid[column].push_back(value);
}

} // namespace

void AppendSolutionText(const std::string& text, SolutionGrid& grid) {
    ForEachRow(text, [&grid](std::string_view row) {
        for (size_t k = 0; k < row.size(); ++k) {
            AppendToColumn(grid, k, static_cast<unsigned char>(row[k]) - '0');
        }
    });
}

void AppendArtText(const std::string& text, ArtGrid& grid) {
    ForEachRow(text, [&grid](std::string_view row) {
        size_t column = 0;
        for (size_t i = 0; i < row.size(); i += 2, ++column) {
            int32_t value;
            if (row[i] == '0') {
                value = -1; // the second character is not looked at
            } else if (i + 1 < row.size()) {
                value = (static_cast<unsigned char>(row[i]) - 'A') * 26 +
                        (static_cast<unsigned char>(row[i + 1]) - 'A');
            } else {
                break; // half a code at the end of the row: nothing to decode
            }
            AppendToColumn(grid, column, value);
        }
    });
}

} // namespace glimmora
