/*
 * Renders each poem record as its game screen, writes each picture as a PNG and gathers the first
 * poems into a contact sheet of shrunk pictures with captions. write_previews saves the caller's
 * target, new-bitmap flags and blender, then switches to memory bitmaps. It sets up a game state
 * with the request's font and optional tile atlas and draws every poem in turn through draw_all.
 * It then ends the game and puts the saved state back, whether the drawing succeeded or not.
 * Glyphs the font lacks are framed in red on each picture, and any failure comes back as false
 * with a reason in why.
 */
#include "checker/poem_preview.h"

#include "files/asset.h"
#include "files/font.h"
#include "files/game_texts.h"
#include "game/assets.h"
#include "game/game_state.h"
#include "game/render.h"
#include "readers/utf8.h"

#include <allegro5/allegro_image.h>
#include <allegro5/allegro_physfs.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>
#include <physfs.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The contact sheet: pictures shrunk to this width, this many a row, each
// with a caption below in the game's font at a size a sheet can hold.
const int THUMB_WIDTH = 320;
// Example: six poems on 1280x720 pictures give 4 columns and 2 rows of 320x180 thumbnails, a sheet
// 12 + 4*332 = 1340 wide and 12 + 2*(180+26+12) = 448 high.
const int SHEET_COLUMNS = 4;
const int SHEET_GAP = 12;
const int CAPTION_HEIGHT = 26;
// How thick the frame round a missing glyph is, in pixels.
const float MARK_THICKNESS = 2.0f;

ALLEGRO_COLOR mark_colour() {
    return al_map_rgb(255, 40, 40);
}

// The state the caller had, put back however write_previews ends.
struct SavedState {
    ALLEGRO_BITMAP* target;
    int bitmap_flags;
    int blend_op, blend_src, blend_dst;
};

SavedState save_state() {
    // The three blend fields start at 0 only until al_get_blender fills them.
    SavedState s{al_get_target_bitmap(), al_get_new_bitmap_flags(), 0, 0, 0};
    al_get_blender(&s.blend_op, &s.blend_src, &s.blend_dst);
    return s;
}

void restore_state(const SavedState& s) {
    al_set_new_bitmap_flags(s.bitmap_flags);
    al_set_target_bitmap(s.target);
    al_set_blender(s.blend_op, s.blend_src, s.blend_dst);
}

// The sheet through the game's own loader, which checks the image before
// decoding it: the one folder that holds it is mounted for the load alone.
bool load_atlas(const std::string& tiles_path, TileAtlas& atlas, std::string* why) {
    const size_t slash = tiles_path.find_last_of('/');
    // The folder keeps its trailing slash ("art/tiles.png" gives "art/"); a bare file name mounts
    // the current folder.
    const std::string dir = slash == std::string::npos ? "." : tiles_path.substr(0, slash + 1);
    // PhysicsFS is started and stopped here only when it was not already running, so a caller's
    // PhysicsFS is left as it was.
    const bool started_here = !PHYSFS_isInit();
    if (started_here && !PHYSFS_init(nullptr)) {
        *why = "PhysicsFS does not start";
        return false;
    }
    bool loaded = false;
    if (PHYSFS_mount(dir.c_str(), nullptr, 0)) {
        // The file interface in use is kept and put back, so later Allegro file opens do not go
        // through PhysicsFS.
        const ALLEGRO_FILE_INTERFACE* files = al_get_new_file_interface();
        al_set_physfs_file_interface();
        loaded = load_tile_atlas(atlas, why);
        al_set_new_file_interface(files);
        PHYSFS_unmount(dir.c_str());
    } else {
        *why = "cannot be opened";
    }
    if (started_here)
        PHYSFS_deinit();
    // On failure the sheet's path is put before whatever reason the mount or the loader gave.
    if (!loaded)
        *why = tiles_path + ": " + *why;
    return loaded;
}

// Frames each character of text the font lacks, the text drawn from (x, y)
// as al_draw_text draws it, under the transform in use.
void mark_missing(ALLEGRO_FONT* font, const std::string& text, float x, float y,
                  const std::set<int32_t>& missing, float unit) {
    const float height = float(al_get_font_line_height(font));
    for (size_t pos = 0; pos < text.size();) {
        // start keeps the byte offset of the character, so the width of the text before it can be
        // measured.
        const size_t start = pos;
        const int32_t c = int32_t(next_utf8(text, pos));
        if (!missing.count(c))
            continue;
        ALLEGRO_USTR_INFO before_info;
        const ALLEGRO_USTR* before = al_ref_buffer(&before_info, text.data(), start);
        const float left = x + float(al_get_ustr_width(font, before));
        // At least 4 units wide, so a glyph with no advance still gets a visible frame.
        const float width =
            std::max(float(al_get_glyph_advance(font, c, ALLEGRO_NO_KERNING)), 4.0f);
        // The thickness is divided by the transform's scale, so the frame is MARK_THICKNESS pixels
        // on the picture whatever the scaling.
        al_draw_rectangle(left, y, left + width, y + height, mark_colour(), MARK_THICKNESS / unit);
    }
}

// The missing glyphs of one poem screen, where draw_game_scene put them.
void mark_poem(const GameState& game, const HaikuEntry& poem, const std::set<int32_t>& missing) {
    if (missing.empty() || !game.game_font)
        return;
    // The transform's horizontal scale: screen pixels per virtual unit.
    const float unit = game.fit.transform.m[0][0];
    float x = 0.0f, y = 0.0f;
    if (poem.card) {
        int bbx, bby, bbw, bbh;
        al_get_ustr_dimensions(game.game_font, poem.title, &bbx, &bby, &bbw, &bbh);
        const PoemTextPlace card = poem_card_place(game);
        use_poem_text_place(game, card, &x, &y);
        // The title's position is the card margin less its bounding-box origin, so the frames line
        // up with the title's glyphs rather than with its box.
        mark_missing(game.game_font, al_cstr(poem.title), x + float(TITLE_CARD_MARGIN - bbx),
                     y + float(TITLE_CARD_MARGIN - bby), missing, unit * card.scale);
    }
    for (int i = 0; i < VERSES_PER_POEM; ++i) {
        const PoemTextPlace verse = poem_verse_place(game, i);
        use_poem_text_place(game, verse, &x, &y);
        mark_missing(game.game_font, poem.lines[i], x, y, missing, unit * verse.scale);
    }
    // use_poem_text_place changed the transform; later drawing goes back to the identity.
    al_use_transform(&game.identity);
}

// Each pixel of the small picture the mean of the block of the large one it
// covers, so one-pixel strokes of the monochrome font stay visible.
void shrink_into(ALLEGRO_BITMAP* large, ALLEGRO_BITMAP* small) {
    const int lw = al_get_bitmap_width(large), lh = al_get_bitmap_height(large);
    const int sw = al_get_bitmap_width(small), sh = al_get_bitmap_height(small);
    ALLEGRO_LOCKED_REGION* from =
        al_lock_bitmap(large, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_READONLY);
    ALLEGRO_LOCKED_REGION* to =
        from ? al_lock_bitmap(small, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_WRITEONLY)
             : nullptr;
    // If either lock fails, whatever was locked is unlocked and the small picture is left as it
    // was.
    if (!to) {
        if (from)
            al_unlock_bitmap(large);
        return;
    }
    for (int y = 0; y < sh; ++y) {
        // Each block is at least one pixel high, so a large picture smaller than the small one
        // still gives a value and n is never zero; 1280 wide into 320 makes blocks 4 pixels wide.
        const int y0 = y * lh / sh, y1 = std::max(y0 + 1, (y + 1) * lh / sh);
        uint8_t* out = static_cast<uint8_t*>(to->data) + y * to->pitch;
        for (int x = 0; x < sw; ++x) {
            const int x0 = x * lw / sw, x1 = std::max(x0 + 1, (x + 1) * lw / sw);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int yy = y0; yy < y1; ++yy) {
                const uint8_t* in = static_cast<const uint8_t*>(from->data) + yy * from->pitch;
                for (int xx = x0; xx < x1; ++xx)
                    for (int k = 0; k < 4; ++k)
                        sum[k] += in[xx * 4 + k];
            }
            const unsigned n = unsigned((y1 - y0) * (x1 - x0));
            for (int k = 0; k < 4; ++k)
                out[x * 4 + k] = uint8_t((sum[k] + n / 2) / n);
        }
    }
    al_unlock_bitmap(small);
    al_unlock_bitmap(large);
}

struct Sheet {
    ALLEGRO_BITMAP* bitmap;
    ALLEGRO_FONT* caption_font;
    int thumb_height;
};

Sheet create_sheet(const PreviewRequest& request, size_t count) {
    // The thumbnail keeps the picture's proportions at THUMB_WIDTH wide, at least 1 high: 1280x720
    // gives 180.
    Sheet sheet{nullptr, nullptr, std::max(1, request.height * THUMB_WIDTH / request.width)};
    const int columns = int(std::min(count, size_t(SHEET_COLUMNS)));
    const int rows = int((count + SHEET_COLUMNS - 1) / SHEET_COLUMNS);
    sheet.bitmap =
        al_create_bitmap(SHEET_GAP + columns * (THUMB_WIDTH + SHEET_GAP),
                         SHEET_GAP + rows * (sheet.thumb_height + CAPTION_HEIGHT + SHEET_GAP));
    const GameTextRow& captions = game_text(GameText::Captions);
    // When the caption font fails to load it stays null and add_to_sheet draws pictures without
    // captions.
    sheet.caption_font = load_font_from(*request.font, captions.size, captions.flags, nullptr);
    if (sheet.bitmap) {
        al_set_target_bitmap(sheet.bitmap);
        al_clear_to_color(al_map_rgb(48, 48, 48));
    }
    return sheet;
}

// The poem's picture shrunk into its place on the sheet, its caption below.
bool add_to_sheet(Sheet& sheet, size_t index, ALLEGRO_BITMAP* frame,
                  const PreviewCaption& caption) {
    ALLEGRO_BITMAP* thumb = al_create_bitmap(THUMB_WIDTH, sheet.thumb_height);
    if (!thumb)
        return false;
    shrink_into(frame, thumb);
    // Index 5 lands in column 1, row 1: x = 12 + 332 = 344.
    const int x = SHEET_GAP + int(index % SHEET_COLUMNS) * (THUMB_WIDTH + SHEET_GAP);
    const int y =
        SHEET_GAP + int(index / SHEET_COLUMNS) * (sheet.thumb_height + CAPTION_HEIGHT + SHEET_GAP);
    al_set_target_bitmap(sheet.bitmap);
    al_draw_bitmap(thumb, float(x), float(y), 0);
    al_destroy_bitmap(thumb);
    if (sheet.caption_font) {
        const ALLEGRO_COLOR colour =
            caption.flagged ? al_map_rgb(255, 190, 60) : al_map_rgb(230, 230, 230);
        // Clipping keeps a long caption inside its own cell.
        al_set_clipping_rectangle(x, y + sheet.thumb_height, THUMB_WIDTH, CAPTION_HEIGHT);
        al_draw_text(sheet.caption_font, colour, float(x + 2), float(y + sheet.thumb_height + 4), 0,
                     caption.text.c_str());
        al_reset_clipping_rectangle();
    }
    return true;
}

void destroy_sheet(Sheet& sheet) {
    if (sheet.caption_font)
        al_destroy_font(sheet.caption_font);
    if (sheet.bitmap)
        al_destroy_bitmap(sheet.bitmap);
    // Zeroed, so destroying the sheet a second time does nothing.
    sheet = Sheet{};
}

// A game as run_game sets one up, on a target of the request's size, with
// every record as a poem; false (why set) when an asset cannot be loaded.
bool set_up_game(GameState& game, const PreviewRequest& request,
                 const std::vector<PoemRecord>& records, std::string* why) {
    Rng rng;
    // A fixed seed, so every run sets the game up the same way.
    seed_from_value(rng, 0);
    begin_game(game,
               fit_screen_to_size(request.width, request.height, VIRTUAL_WIDTH, VIRTUAL_HEIGHT),
               rng);
    std::string font_why;
    const GameTextRow& keys = game_text(GameText::PoemKeys);
    game.game_font = load_font_from(*request.font, GAME_FONT_SIZE, GAME_FONT_FLAGS, &font_why);
    // The keys font is loaded only after the game font; a failure of either leaves keys_font null
    // and is reported with font_why.
    if (game.game_font)
        game.keys_font = load_font_from(*request.font, keys.size, keys.flags, &font_why);
    if (!game.keys_font) {
        *why = request.font->name + ": cannot be loaded as a font: " + font_why;
        return false;
    }
    // An empty tiles path skips the atlas altogether.
    if (!request.tiles_path.empty() && !load_atlas(request.tiles_path, game.atlas, why))
        return false;
    return add_poem_entries(game.game_font, records, game.poems, why);
}

bool save(ALLEGRO_BITMAP* bitmap, const std::string& path, std::string* why) {
    if (al_save_bitmap(path.c_str(), bitmap))
        return true;
    *why = path + ": cannot be written";
    return false;
}

bool draw_all(GameState& game, const PreviewRequest& request,
              const std::vector<PreviewCaption>& captions, std::string* why) {
    ALLEGRO_BITMAP* frame = al_create_bitmap(request.width, request.height);
    // Every poem gets its own file, but only the first CONTACT_SHEET_MAX_POEMS go on the sheet.
    const size_t on_sheet = std::min(game.poems.size(), CONTACT_SHEET_MAX_POEMS);
    Sheet sheet = create_sheet(request, on_sheet);
    bool ok = frame && sheet.bitmap;
    if (!ok)
        *why = "no memory for a picture of " + std::to_string(request.width) + "x" +
               std::to_string(request.height);
    // The first failure stops the loop, and why keeps that failure's reason.
    for (size_t i = 0; ok && i < game.poems.size(); ++i) {
        al_set_target_bitmap(frame);
        game.flags = POEM_REVEALED;
        // Each pass shows poem i revealed, so draw_game_scene draws that poem's screen.
        game.revealed_set = int32_t(i);
        draw_game_scene(game);
        mark_poem(game, game.poems[i], request.missing_glyphs);
        // The sheet is skipped past on_sheet, and a poem with no caption gets a default
        // PreviewCaption.
        ok = save(frame, request.dir + "/" + preview_file_name(i, game.poems.size()), why) &&
             (i >= on_sheet ||
              add_to_sheet(sheet, i, frame, i < captions.size() ? captions[i] : PreviewCaption{}));
    }
    // The sheet is written only when every poem was written.
    ok = ok && save(sheet.bitmap, request.dir + "/" + CONTACT_SHEET_FILE, why);
    destroy_sheet(sheet);
    if (frame)
        al_destroy_bitmap(frame);
    return ok;
}

} // namespace

std::string preview_file_name(size_t index, size_t count) {
    char name[32];
    // One-based and zero-padded to 2 digits, or 3 above 99 poems: the first of 10 is poem-01.png,
    // the first of 150 poem-001.png.
    std::snprintf(name, sizeof name, "poem-%0*zu.png", count > 99 ? 3 : 2, index + 1);
    return name;
}

bool write_previews(const PreviewRequest& request, const std::vector<PoemRecord>& records,
                    const std::vector<PreviewCaption>& captions, std::string* why) {
    const SavedState saved = save_state();
    // Memory bitmaps, blended as the game blends (app/start_up.cpp).
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    // A 1x1 memory bitmap becomes the target while the game is set up; if it cannot be made, the
    // caller's target stays in place.
    ALLEGRO_BITMAP* scratch = al_create_bitmap(1, 1);
    if (scratch)
        al_set_target_bitmap(scratch);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA);
    GameState game{};
    bool ok = set_up_game(game, request, records, why) && draw_all(game, request, captions, why);
    // end_game runs whether or not set-up and drawing succeeded.
    end_game(game, nullptr, nullptr);
    restore_state(saved);
    if (scratch)
        al_destroy_bitmap(scratch);
    return ok;
}

bool parse_preview_size(const char* text, int& width, int& height) {
    char rest = 0;
    // rest catches anything after the height: "640x480" scans 2 fields, "640x480p" scans 3 and is
    // refused, as is a side outside the allowed range.
    return std::sscanf(text, "%dx%d%c", &width, &height, &rest) == 2 && width >= PREVIEW_MIN_SIDE &&
           height >= PREVIEW_MIN_SIDE && width <= PREVIEW_MAX_WIDTH && height <= PREVIEW_MAX_HEIGHT;
}
