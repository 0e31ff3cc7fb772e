#include "platform/messages.h"

#include "platform/display.h"
#include "platform/display_lost.h"

#include <allegro5/allegro_native_dialog.h>

#include <cstdio>
#include <dlfcn.h>

namespace {

// Set when an error box has been shown, cleared by take_error_box_shown.
bool error_box_shown = false;

// The add-on's functions, looked up the first time a box is to be shown.
struct DialogAddon {
    bool tried;
    bool (*init)();
    bool (*is_initialized)();
    int (*show)(ALLEGRO_DISPLAY*, const char*, const char*, const char*, const char*, int);
};
DialogAddon dialog_addon = {};

template <typename Function> void look_up(void* library, const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(dlsym(library, name));
}

// False when the add-on's library or one of its functions cannot be found.
bool open_dialog_addon() {
    DialogAddon& addon = dialog_addon;
    if (!addon.tried) {
        addon.tried = true;
        const std::string name = "liballegro_dialog.so." + std::to_string(ALLEGRO_VERSION) + "." +
                                 std::to_string(ALLEGRO_SUB_VERSION);
        if (void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
            look_up(library, "al_init_native_dialog_addon", addon.init);
            look_up(library, "al_is_native_dialog_addon_initialized", addon.is_initialized);
            look_up(library, "al_show_native_message_box", addon.show);
        }
    }
    return addon.init && addon.is_initialized && addon.show;
}

} // namespace

void say(const char* heading, const std::string& text) {
    std::fprintf(stderr, "plumrae: %s: %s\n", heading, text.c_str());
    std::fflush(stderr);
}

void report_error(const char* heading, const std::string& text) {
    say(heading, text);
    // Starting the add-on brings up GTK, which costs about a tenth of a second
    // without a window manager, so it is started only when there is something
    // to say. Before al_init the box may be shown without it.
    if (!open_dialog_addon())
        return;
    const bool library_up = al_is_system_installed();
    if (library_up && !dialog_addon.is_initialized() && !dialog_addon.init())
        return;
    // GTK puts in its own X handler as the add-on starts; ours goes back in.
    if (library_up)
        handle_display_loss();
    dialog_addon.show(app_display, "Error", heading, text.c_str(), nullptr,
                      ALLEGRO_MESSAGEBOX_ERROR);
    error_box_shown = true;
    if (library_up)
        handle_display_loss();
}

bool take_error_box_shown() {
    const bool shown = error_box_shown;
    error_box_shown = false;
    return shown;
}
