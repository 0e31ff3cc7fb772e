// Numbers as the file formats store them: big-endian in PNG and in fonts,
// little-endian in zip archives. Each reads its bytes at p and assumes the
// caller has checked that they are there.
#pragma once

#include <cstdint>

inline uint32_t be16(const unsigned char* p) {
    return uint32_t(p[0]) << 8 | uint32_t(p[1]);
}

inline uint32_t be32(const unsigned char* p) {
    return be16(p) << 16 | be16(p + 2);
}

// A little-endian number of bytes (at most 8) bytes.
inline uint64_t le(const unsigned char* p, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}
