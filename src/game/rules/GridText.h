#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glimmora {

// A puzzle grid stored column by column: grid[x][y] is the value at column x, row y.
using ColumnGrid = std::vector<std::vector<int32_t>>;

// The puzzle's solution: 1 filled (part of the picture), 0 empty.
using SolutionGrid = ColumnGrid;

// The puzzle's picture: -1 no picture, otherwise colour index code / shades and shade code % shades.
using ArtGrid = ColumnGrid;

// Appends the rows of a solution text ("0110 1001 ...", one digit per tile) to the grid's columns.
// The k-th digit of each row goes to column k, which is created when it does not exist yet.
void AppendSolutionText(const std::string& text, SolutionGrid& grid);

// Appends the rows of a picture text to the grid's columns: two letters per tile ("AA" 0 ... "ZZ"
// 675), or "0" plus any character for a tile without picture (-1).
void AppendArtText(const std::string& text, ArtGrid& grid);

} // namespace glimmora
