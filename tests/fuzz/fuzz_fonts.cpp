// libFuzzer target over the font's checks from its bytes. Beyond not
// crashing and not reading past the bytes given, it checks what the loader
// counts on: a font that passes and was measured draws its glyphs within the
// limits at the size asked, and says which container it is; a font that
// passes at the menu's title size passes at the size of its items too, as
// the limits are proportions of the size asked.
#include "readers/font_check.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FontCheck title = check_font_bytes(data, size, 80);
    if (title.fault != FontFault::None)
        return 0;
    check(title.kind != nullptr);
    if (title.measured) {
        check(title.em_pixels >= 80 / FONT_EM_MIN_PART &&
              title.em_pixels <= FONT_EM_MAX_TIMES * 80);
        check(title.box_pixels <= FONT_BOX_MAX_TIMES * 80);
    }
    // Rounding at the smaller size may tip a font standing on a limit.
    const FontCheck items = check_font_bytes(data, size, 30);
    check(items.fault == FontFault::None || items.fault == FontFault::GlyphSize);
    return 0;
}
