// libFuzzer target over the font's judgement from its bytes: what the bytes
// say, then FreeType's verdict on texts like the game's own at the game's
// sizes and styles. Beyond not crashing and not reading past the bytes given,
// it checks what the loader counts on: a font that passes names its
// container and has every character of the words it must draw; one that
// fails at the bytes was never handed to FreeType; and the same bytes get the
// same answer again (nothing is carried from one judgement to the next).
#include "readers/font_check.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

// The game's sizes and styles, with words of the menu's kind.
const std::vector<FontText> TEXTS = {
    {"title", "Plumrae", -80, false, true},
    {"items", "> Play <", -30, true, true},
    {"keys", "F11 or Alt+Enter: 0-9", -15, false, true},
    {"poem", "\xE9\x9B\xAA\xE3\x81\xAE\xE7\x94\xBA plum", -30, true, false},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FontCheck bytes = check_font_bytes(data, size);
    const FontCheck whole = check_font(data, size, TEXTS);
    if (bytes.fault != FontFault::None) {
        check(whole.fault == bytes.fault);
        return 0;
    }
    check(check_font(data, size, TEXTS).fault == whole.fault);
    if (whole.fault != FontFault::None)
        return 0;
    check(whole.kind != nullptr);
    FontFace face;
    check(open_font_face(data, size, face).fault == FontFault::None);
    for (char32_t c : U"Plumrae> <PlayF1:0-9")
        check(c == 0 || font_has_character(face, c));
    close_font_face(face);
    return 0;
}
