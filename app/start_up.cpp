#include "app/start_up.h"

#include "files/places.h"
#include "files/search_path.h"
#include "platform/audio.h"
#include "platform/display_cause.h"
#include "platform/display_lost.h"
#include "platform/events.h"
#include "platform/messages.h"

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_physfs.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>
#include <physfs.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The executable's directory, which the places are worked out from: made at
// start-up and, as the design of the shutdown has it, released last.
ALLEGRO_PATH* executable_dir = nullptr;

// Installing the keyboard opens an X input method, and Xlib then parses the
// locale's whole compose table (thousands of entries for a UTF-8 locale): 20
// ms of every launch and more, far more than any other driver. The game reads keys,
// never composed text (it ignores character events), so unless the player
// names a table of their own, Xlib is given an empty one.
void skip_compose_table() {
#ifdef ALLEGRO_WITH_XWINDOWS
    setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
}

void init_addons() {
    al_init_primitives_addon();
    al_init_font_addon();
    al_init_ttf_addon();
    al_init_image_addon();
}

// Mounted first, so the player's copy of a file wins over the shipped one.
void mount_player_folder() {
    const std::string dir = player_data_dir();
    const std::string reason = mount_player_dir(dir);
    if (!reason.empty())
        say("Player folder skipped",
            shown_path(dir) + ": " + reason + "; the game reads its own data");
}

// The archive is optional: a missing one, or one that is no plain file or no
// zip, leaves the search path as it was. One the game will not use (see
// files/archive.h) is named on standard error with the reason.
void mount_archive(const std::string& archive) {
    // Opened at the path beside the executable, not relative to the working directory.
    const std::string refusal = mount_extra_archive(archive);
    if (!refusal.empty())
        say("Archive not used", archive + ": " + refusal);
}

// The places beside the executable, or "" when they cannot be known, the
// player told why.
GamePlaces places_beside_executable() {
    executable_dir = al_get_standard_path(ALLEGRO_RESOURCES_PATH);
    if (!executable_dir) {
        report_error("Cannot run", "The directory of the executable is unknown, so its data "
                                   "directory cannot be found.");
        return {};
    }
    GamePlaces places = game_places(executable_dir);
    // An executable in a file-system root has no directory to keep a "data" beside;
    // a root-level "/data" is not taken for the game's own.
    if (places.data_dir.empty())
        report_error("Cannot run", std::string("No data directory: the executable lies in the "
                                               "root ") +
                                       al_path_cstr(executable_dir, ALLEGRO_NATIVE_PATH_SEP) + ".");
    return places;
}

bool mount_search_path() {
    const GamePlaces places = places_beside_executable();
    if (places.data_dir.empty())
        return false;
    mount_player_folder();
    const std::string reason = mount_data_dir(places.data_dir);
    if (!reason.empty()) {
        report_error("Cannot run", "The data directory " + places.data_dir +
                                       " could not be opened (" + reason + ").");
        return false;
    }
    mount_archive(places.archive);
    return true;
}

} // namespace

void prepare_process() {
    // open() takes the lowest free descriptor, so in this order each closed
    // one is the one filled.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF && open("/dev/null", O_RDWR) == -1)
            break; // no /dev/null: nothing better to put there
    }
    std::signal(SIGPIPE, SIG_IGN);
}

bool start_up(const char* argv0, const DisplayRequest& request) {
    if (!al_init()) {
        report_error("Cannot run", "al_init() failed!");
        return false;
    }
    handle_display_loss();
    skip_compose_table();
    al_install_keyboard();
    al_install_mouse();
    al_install_joystick();
    if (!create_app_display(request)) {
        const std::string cause = display_failure_cause();
        report_error("Cannot run",
                     "Can not create the display." + (cause.empty() ? "" : " " + cause));
        return false;
    }
    al_inhibit_screensaver(true);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA);
    al_set_window_title(app_display, "Plumrae");
    start_quiet_audio();
    init_addons();
    if (!create_timer_and_queue())
        return false;
    if (!PHYSFS_init(argv0)) {
        report_error("Cannot run", std::string("PhysicsFS could not start (") +
                                       PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()) + ").");
        return false;
    }
    // A player's own poems are often a link into the data directory;
    // PhysicsFS refuses every link unless told otherwise.
    PHYSFS_permitSymbolicLinks(1);
    if (!mount_search_path())
        return false;
    al_set_physfs_file_interface();
    return true;
}

void shut_down() {
    if (al_is_system_installed())
        al_inhibit_screensaver(false);
    if (frame_timer)
        al_destroy_timer(frame_timer);
    destroy_app_display();
    if (event_queue)
        al_destroy_event_queue(event_queue);
    if (executable_dir)
        al_destroy_path(executable_dir);
    unmount_extra_archive();
    frame_timer = nullptr;
    event_queue = nullptr;
    executable_dir = nullptr;
}
