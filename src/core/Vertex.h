#pragma once

#include <cstdint>

namespace zintra {

// One vertex as the device takes it: pixel position, packed premultiplied ARGB colour and two pairs
// of texture coordinates (the second only read by two-texture draws).
struct Vertex {
    float x = 0;
    float y = 0;
    float z = 0;
    uint32_t color = 0;
    float u = 0;
    float v = 0;
    float u2 = 0;
    float v2 = 0;
};

} // namespace zintra
