// The sprite sheet's pixels decoded from the PNG that check_png keeps
// (readers/image_check.h), as 8-bit RGBA rows.
//
// libpng decodes it, with its own limits set to the walk's: no side over
// PNG_MAX_SIDE, no optional chunk kept, and every chunk it does not know
// skipped. The image add-on's PNG loader is not used: it takes no limit and
// stores every text chunk it inflates. Colours are taken as the file holds
// them, without gamma or colour-profile correction, and alpha is not
// multiplied in: the game blends non-premultiplied. Nothing is kept between
// calls; the pixels belong to the caller's PngPixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PngPixels {
    uint32_t width, height;
    std::vector<unsigned char> rgba; // width * 4 bytes a row, top row first
};

// True with out filled; false (out emptied) when libpng refuses the bytes:
// a damaged or cut-short image stream.
bool decode_png(const unsigned char* data, size_t size, PngPixels& out);
