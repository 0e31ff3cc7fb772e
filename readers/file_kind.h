// What a file is, told by its first bytes, for a message that names it: "the
// file is a JPEG image; the game reads PNG only".
//
// One table for every file the game reads: images, fonts, archives and
// documents that a player may put in place of a sheet or a font by mistake.
// Only kinds whose first bytes plainly say what they are are named; anything
// else is left unnamed. No allocation, nothing kept.
#pragma once

#include <cstddef>

// "a JPEG image", "a Type 1 font", "a zip archive"... with its article, or
// nullptr when the bytes name no kind in the table. head holds the file's
// first n bytes (any n; 16 are enough for every kind named).
const char* file_kind(const unsigned char* head, size_t n);
