#pragma once

#include <cstdint>

namespace zintra {

// The layout of a .pak archive, shared by the reader (PakInterface) and the builder (PakWriter).
// Every byte of an archive, header included, is stored XORed with kPakKey.
inline constexpr uint8_t kPakKey = 0x5D;
inline constexpr uint32_t kPakMagic = 0xBAC04AC0;
inline constexpr uint32_t kPakVersion = 0;
// A catalogue flags byte with this bit set is the whole end marker of the catalogue.
inline constexpr uint8_t kPakEndFlag = 0x80;
// Fixed part of a catalogue record besides the name: flags, name length, size (4), file time (8).
inline constexpr int kPakRecordFixedBytes = 1 + 1 + 4 + 8;
inline constexpr int kPakMaxNameLength = 255;

// File times count 100-nanosecond intervals since 1601-01-01 (the archive's time format).
inline constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;

inline uint64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
    return static_cast<uint64_t>(seconds) * 10000000ULL + kFileTimeUnixEpoch +
           static_cast<uint64_t>(nanoseconds / 100);
}

} // namespace zintra
