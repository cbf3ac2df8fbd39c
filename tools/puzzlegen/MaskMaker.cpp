#include "MaskMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace puzzlegen {

namespace {

std::string Describe(const LineSolveResult& result) {
    int unknown = 0;
    for (Cell cell : result.cells) {
        unknown += cell == Cell::Unknown ? 1 : 0;
    }
    if (result.outcome == LineSolveResult::Outcome::Contradiction) {
        return "its clues contradict each other";
    }
    return "line reasoning stops with " + std::to_string(unknown) + " tiles undecided";
}

MaskChoice Check(Mask mask, int size) {
    MaskChoice choice;
    choice.mask = std::move(mask);
    choice.solve = GridSolver::FromMask(size, size, choice.mask).SolveByLines();
    if (std::count(choice.mask.begin(), choice.mask.end(), true) == 0) {
        choice.reason = "no tile is filled";
    } else if (choice.solve.outcome != LineSolveResult::Outcome::Solved) {
        choice.reason = "not solvable line by line (" + Describe(choice.solve) + ")";
    } else {
        choice.ok = true;
    }
    return choice;
}

// A refused puzzle's reason also says whether its clues fit several solutions, one solution
// that only guessing finds, or whether the search gave up.
MaskChoice Explained(MaskChoice choice, int size) {
    const bool empty = std::count(choice.mask.begin(), choice.mask.end(), true) == 0;
    if (choice.ok || empty || choice.solve.outcome != LineSolveResult::Outcome::Stuck) {
        return choice;
    }
    const int solutions = GridSolver::FromMask(size, size, choice.mask).CountSolutions(2, 20000);
    if (solutions >= 2) {
        choice.reason = "not unique: its clues fit at least two pictures; " + choice.reason;
    } else if (solutions == 1) {
        choice.reason = "unique, but " + choice.reason;
    } else {
        choice.reason += ", and uniqueness is unknown";
    }
    return choice;
}

} // namespace

MaskChoice ChooseMask(const Picture& picture, const Palette& palette) {
    const int size = picture.size;
    const int tiles = size * size;
    if (picture.mask) {
        return Explained(Check(*picture.mask, size), size);
    }
    auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < size && y < size && picture.At(x, y) >= 0;
    };

    // Score: darkness, plus a bonus for the darker side of an edge between colours, and the
    // outline always first.
    std::vector<int> score(tiles, -1);
    int insideCount = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (!inside(x, y)) {
                continue;
            }
            ++insideCount;
            int code = picture.At(x, y);
            int luma = Luma(palette.Shown(code));
            int value = 255 - luma;
            const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
            bool outline = false, darkerEdge = false;
            for (int d = 0; d < 4; ++d) {
                int nx = x + dx[d], ny = y + dy[d];
                if (!inside(nx, ny)) {
                    outline = true;
                    continue;
                }
                int other = picture.At(nx, ny);
                int otherLuma = Luma(palette.Shown(other));
                if (other / palette.Shades() != code / palette.Shades() && otherLuma > luma + 24) {
                    darkerEdge = true;
                }
            }
            if (outline) {
                value += 1000;
            } else if (darkerEdge) {
                value += 90;
            }
            score[y * size + x] = value;
        }
    }
    if (insideCount == 0) {
        MaskChoice choice;
        choice.reason = "the picture is empty";
        return choice;
    }
    // Aim at 60 % of all tiles, but fill at least 55 % and at most 85 % of the picture itself.
    const int target = std::clamp(static_cast<int>(std::lround(0.60 * tiles)), insideCount * 55 / 100,
                                  std::max(insideCount * 55 / 100, insideCount * 85 / 100));
    // Within one score, tiles near an edge (the outline or another colour) come first, so a
    // large patch of one colour can be cut into a rim that is filled and a core left open.
    std::vector<int> depth(tiles, -1);
    std::vector<int> queue;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (!inside(x, y)) {
                continue;
            }
            const int colour = picture.At(x, y) / palette.Shades();
            bool edge = false;
            for (auto [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
                edge = edge || !inside(nx, ny) || picture.At(nx, ny) / palette.Shades() != colour;
            }
            if (edge) {
                depth[y * size + x] = 0;
                queue.push_back(y * size + x);
            }
        }
    }
    for (size_t head = 0; head < queue.size(); ++head) {
        const int x = queue[head] % size, y = queue[head] / size;
        for (auto [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
            if (inside(nx, ny) && depth[ny * size + nx] < 0) {
                depth[ny * size + nx] = depth[queue[head]] + 1;
                queue.push_back(ny * size + nx);
            }
        }
    }
    std::vector<int> order;
    for (int i = 0; i < tiles; ++i) {
        if (score[i] >= 0) {
            order.push_back(i);
        }
    }
    auto sameLevel = [&](int a, int b) { return score[a] == score[b] && depth[a] == depth[b]; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return score[a] != score[b] ? score[a] > score[b] : depth[a] < depth[b];
    });
    // Cut between two levels (score and depth), never inside one, so a ring of one colour is
    // filled or left open as a whole; take the cut whose count comes closest to the target
    // without filling nearly all of the picture (that would be its silhouette again).
    const int most = std::max(1, insideCount * 92 / 100);
    int cut = 0, smallest = 0, bestGap = tiles + 1;
    for (int k = 1; k <= static_cast<int>(order.size()); ++k) {
        if (k < static_cast<int>(order.size()) && sameLevel(order[k], order[k - 1])) {
            continue;
        }
        smallest = smallest == 0 ? k : smallest;
        if (k <= most && std::abs(k - target) < bestGap) {
            bestGap = std::abs(k - target);
            cut = k;
        }
    }
    cut = cut == 0 ? smallest : cut;
    Mask mask(tiles, false);
    for (int k = 0; k < cut; ++k) {
        mask[order[k]] = true;
    }
    const int threshold = score[order[cut - 1]];

    // Repair by hill climbing: among the undecided tiles that cost the picture least, change the
    // first one that leaves fewer tiles undecided; when none does, the best of those tried, so
    // the search can leave a plateau. A tile changed before costs more, so the same tiles do not
    // flip back and forth.
    std::vector<int> changes(tiles, 0);
    int repairs = 0;
    const int maxRepairs = 2 * tiles;
    constexpr int kTriesPerRepair = 24;
    MaskChoice current = Check(mask, size);
    auto undecided = [](const MaskChoice& choice) {
        return static_cast<int>(
            std::count(choice.solve.cells.begin(), choice.solve.cells.end(), Cell::Unknown));
    };
    while (!current.ok && repairs < maxRepairs &&
           current.solve.outcome != LineSolveResult::Outcome::Contradiction) {
        std::vector<std::pair<long, int>> candidates;
        for (int i = 0; i < tiles; ++i) {
            if (current.solve.cells[i] != Cell::Unknown || score[i] < 0) {
                continue; // tiles outside the picture stay empty
            }
            // The outline stays filled unless nothing else is left to change.
            long cost = (score[i] >= 1000 ? 100000L : std::labs(score[i] - threshold)) + 1000L * changes[i];
            candidates.push_back({cost, i});
        }
        if (candidates.empty()) {
            break;
        }
        std::sort(candidates.begin(), candidates.end());
        const int before = undecided(current);
        int bestTile = -1, bestUndecided = 0;
        MaskChoice best;
        for (int k = 0; k < std::min<int>(kTriesPerRepair, candidates.size()); ++k) {
            const int tile = candidates[k].second;
            mask[tile] = !mask[tile];
            MaskChoice trial = Check(mask, size);
            mask[tile] = !mask[tile];
            const int after = undecided(trial);
            if (bestTile < 0 || after < bestUndecided) {
                bestTile = tile;
                bestUndecided = after;
                best = std::move(trial);
            }
            if (after < before) {
                break;
            }
        }
        mask[bestTile] = !mask[bestTile];
        changes[bestTile] += 1;
        ++repairs;
        current = std::move(best);
    }
    current.repairs = repairs;
    if (!current.ok && repairs > 0) {
        current.reason += " after " + std::to_string(repairs) + " repairs";
    }
    return Explained(std::move(current), size);
}

} // namespace puzzlegen
