#include "InkMap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace puzzlegen {

namespace {

// Weights of the wishes, in points.
constexpr int kOutline = 300;      // a tile on the picture's outline
constexpr int kDarkerSide = 150;   // the darker tile of an edge, plus up to kDarkerSide more by contrast
constexpr int kLighterSide = -110; // the lighter tile of an edge (and not the darker of another)
constexpr int kPictureDark = 30;   // per spread of the picture's brightness below its mean
constexpr int kShading = 24;       // luma a tile may differ from its neighbours' mean and be no feature
constexpr int kFeature = 150;      // per 100 luma beyond that, up to kFeatureMost luma
constexpr int kFeatureMost = 200;
constexpr int kCorePerStep = -35; // per step deeper than one tile from the nearest edge
constexpr int kCoreMost = -140;

} // namespace

InkMap MakeInkMap(const Picture& picture, const Palette& palette) {
    const int size = picture.size;
    InkMap map;
    map.size = size;
    map.inside.assign(size * size, false);
    map.want.assign(size * size, 0);
    std::vector<int> luma(size * size, 0);
    std::vector<Rgb> shown(size * size);
    long lumaSum = 0;
    int count = 0;
    for (int i = 0; i < size * size; ++i) {
        if (picture.codes[i] < 0) {
            continue;
        }
        map.inside[i] = true;
        shown[i] = palette.Shown(picture.codes[i]);
        luma[i] = Luma(shown[i]);
        lumaSum += luma[i];
        ++count;
    }
    if (count == 0) {
        return map;
    }
    const int mean = static_cast<int>(lumaSum / count);
    long squares = 0;
    for (int i = 0; i < size * size; ++i) {
        if (map.inside[i]) {
            squares += static_cast<long>(luma[i] - mean) * (luma[i] - mean);
        }
    }
    // The spread never counts as less than 24 luma, so a nearly flat picture does not turn its
    // slight shading into strong wishes.
    const int spread =
        std::max(24, static_cast<int>(std::lround(std::sqrt(static_cast<double>(squares) / count))));

    auto insideAt = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < size && y < size && map.inside[y * size + x];
    };
    std::vector<int> darker(size * size, 0); // strongest contrast toward a lighter neighbour
    std::vector<bool> lighter(size * size, false), outline(size * size, false);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int i = y * size + x;
            if (!map.inside[i]) {
                continue;
            }
            for (auto [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
                if (!insideAt(nx, ny)) {
                    outline[i] = true;
                    continue;
                }
                const int j = ny * size + nx;
                const int contrast = ColourDistance(shown[i], shown[j]);
                if (contrast < kEdgeContrast) {
                    continue;
                }
                // The darker side takes the edge; between equally bright colours the lower code.
                const bool darkerHere =
                    luma[i] != luma[j] ? luma[i] < luma[j] : picture.codes[i] < picture.codes[j];
                if (darkerHere) {
                    darker[i] = std::max(darker[i], contrast);
                } else {
                    lighter[i] = true;
                }
            }
        }
    }
    // Steps from the nearest outline or edge tile: large patches get an open core.
    std::vector<int> depth(size * size, -1), queue;
    for (int i = 0; i < size * size; ++i) {
        if (map.inside[i] && (outline[i] || darker[i] > 0 || lighter[i])) {
            depth[i] = 0;
            queue.push_back(i);
        }
    }
    for (size_t head = 0; head < queue.size(); ++head) {
        const int x = queue[head] % size, y = queue[head] / size;
        for (auto [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
            if (insideAt(nx, ny) && depth[ny * size + nx] < 0) {
                depth[ny * size + nx] = depth[queue[head]] + 1;
                queue.push_back(ny * size + nx);
            }
        }
    }
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int i = y * size + x;
            if (!map.inside[i]) {
                continue;
            }
            // A feature: darker (or lighter, a highlight) than the tiles around it.
            long around = 0;
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx != 0 || dy != 0) && insideAt(x + dx, y + dy)) {
                        around += luma[(y + dy) * size + x + dx];
                        ++neighbours;
                    }
                }
            }
            const int local = neighbours > 0 ? static_cast<int>(around / neighbours) - luma[i] : 0;
            // A step of shading within one colour is not a feature: only larger differences count.
            const int beyond = local > kShading ? local - kShading : local < -kShading ? local + kShading : 0;
            int want = kFeature * std::clamp(beyond, -kFeatureMost, kFeatureMost) / 100;
            // How dark the neighbourhood is, so the tiles added to reach the fill follow the
            // picture's shading as patches rather than single specks.
            const int smooth =
                neighbours > 0 ? static_cast<int>((around + 2 * luma[i]) / (neighbours + 2)) : luma[i];
            want += std::clamp(kPictureDark * (mean - smooth) / spread, -2 * kPictureDark, 2 * kPictureDark);
            if (darker[i] > 0) {
                want += kDarkerSide + std::min(kDarkerSide, darker[i]);
            } else if (lighter[i] && !outline[i]) {
                want += kLighterSide;
            }
            if (outline[i]) {
                // The silhouette stays closed, also where the picture is light at its edge.
                want = std::max(want, 0) + kOutline;
            }
            if (depth[i] > 1) {
                want += std::max(kCoreMost, kCorePerStep * (depth[i] - 1));
            }
            map.want[i] = want;
        }
    }
    return map;
}

} // namespace puzzlegen
