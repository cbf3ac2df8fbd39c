/*
 * Works out which tiles of a square grid are filled or empty and hands the result out as strokes,
 * one line per call. See feeds in the resolved tiles, NextLine runs the line solver over the
 * shared known_ cells, and AddStrokes keeps to what is still untouched. Handing out a stroke does
 * not mark its tiles as touched, so See has to run between two NextLine calls or the same digs can
 * come back.
 */
#include "game/autoplay/GridPlanner.h"

#include <utility>

namespace glimmora {

GridPlanner::GridPlanner(std::vector<Clue> rows, std::vector<Clue> columns)
    : size_(static_cast<int>(rows.size())), rows_(std::move(rows)), columns_(std::move(columns)) {
    // size_ comes from the rows alone, so this keeps every column lookup in range.
    columns_.resize(size_);
    known_.assign(static_cast<size_t>(size_) * size_, Cell::Unknown);
    untouched_.assign(known_.size(), true);
}

void GridPlanner::See(const std::vector<Cell>& shown) {
    for (size_t i = 0; i < known_.size() && i < shown.size(); ++i) {
        untouched_[i] = shown[i] == Cell::Unknown;
        if (untouched_[i]) {
            continue;
        }
        // The grid's answer replaces the earlier reasoning, but confused_ is never cleared: after
        // one contradiction NextLine returns nothing for good.
        if (known_[i] != Cell::Unknown && known_[i] != shown[i]) {
            confused_ = true;
        }
        known_[i] = shown[i];
    }
}

TilePos GridPlanner::TileOfLine(int line, int i) const {
    return line < size_ ? TilePos{i, line} : TilePos{line - size_, i};
}

std::vector<Cell> GridPlanner::LineCells(int line) const {
    std::vector<Cell> cells(size_);
    for (int i = 0; i < size_; ++i) {
        TilePos tile = TileOfLine(line, i);
        cells[i] = known_[tile.y * size_ + tile.x];
    }
    return cells;
}

bool GridPlanner::StoreLine(int line, const std::vector<Cell>& cells) {
    bool learned = false;
    for (int i = 0; i < size_; ++i) {
        TilePos tile = TileOfLine(line, i);
        Cell& known = known_[tile.y * size_ + tile.x];
        learned = learned || known != cells[i];
        known = cells[i];
    }
    return learned;
}

// A stroke covers the untouched tiles of one run of `kind`: from its first untouched tile to its
// last, so that every tile the tool reaches is known to be of that kind.
void GridPlanner::AddStrokes(int line, Cell kind, std::vector<GridStroke>& strokes) const {
    int first = -1;
    int last = -1;
    // One step past the end closes a run that touches the edge: with size 5, tiles 1 to 4 filled
    // and tile 1 already dug, the stroke from 2 to 4 is stored at i = 5.
    for (int i = 0; i <= size_; ++i) {
        TilePos tile = i < size_ ? TileOfLine(line, i) : TilePos{};
        bool inRun = i < size_ && known_[tile.y * size_ + tile.x] == kind;
        if (inRun && untouched_[tile.y * size_ + tile.x]) {
            first = first < 0 ? i : first;
            last = i;
        }
        if (!inRun && first >= 0) {
            strokes.push_back({kind == Cell::Empty, TileOfLine(line, first), TileOfLine(line, last)});
            first = -1;
        }
    }
}

std::vector<GridStroke> GridPlanner::NextLine(bool withMarks) {
    if (confused_ || size_ == 0) {
        return {};
    }
    // Sweeps go on while a sweep learned something; a line with nothing to dig is only thought about.
    for (bool learned = true; learned;) {
        learned = false;
        for (int step = 0; step < LineCount(); ++step) {
            int line = (nextLine_ + step) % LineCount();
            std::vector<Cell> cells = LineCells(line);
            if (!SolveLine(line < size_ ? rows_[line] : columns_[line - size_], cells)) {
                confused_ = true;
                return {};
            }
            // StoreLine stands first because || would skip it once learned is true, and the line's
            // findings would be lost.
            learned = StoreLine(line, cells) || learned;
            std::vector<GridStroke> strokes;
            AddStrokes(line, Cell::Filled, strokes);
            if (strokes.empty()) {
                continue;
            }
            if (withMarks) {
                AddStrokes(line, Cell::Empty, strokes);
            }
            nextLine_ = (line + 1) % LineCount();
            return strokes;
        }
    }
    return {};
}

std::optional<TilePos> GridPlanner::KnownEmptyTile(uint32_t pick) const {
    std::vector<TilePos> tiles;
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            if (untouched_[y * size_ + x] && known_[y * size_ + x] == Cell::Empty) {
                tiles.push_back({x, y});
            }
        }
    }
    if (tiles.empty()) {
        return std::nullopt;
    }
    // A pick of 7 among three tiles gives index 1; the check above keeps the modulo from dividing
    // by zero.
    return tiles[pick % tiles.size()];
}

int GridPlanner::PendingDigs() const {
    int count = 0;
    for (size_t i = 0; i < known_.size(); ++i) {
        count += untouched_[i] && known_[i] == Cell::Filled ? 1 : 0;
    }
    return count;
}

} // namespace glimmora
