#include "app/shell.h"

#include "app/asset_file.h"
#include "app/extra_archive.h"

#include <allegro5/allegro_acodec.h>
#include <allegro5/allegro_audio.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_native_dialog.h>
#include <allegro5/allegro_physfs.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>
#include <physfs.h>

#include <X11/Xlib.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ALLEGRO_DISPLAY* app_display = nullptr;
ALLEGRO_TIMER* frame_timer = nullptr;
ALLEGRO_EVENT_QUEUE* event_queue = nullptr;
ALLEGRO_PATH* resources_path = nullptr;

namespace {

// Directory names that IDE and multi-configuration builds put the executable
// in; the data directory sits beside them, not inside.
const char* const BUILD_CONFIG_DIRS[] = {"Debug", "RelWithDebInfo", "Release", "Profile"};

const char* const DATA_DIR = "data";
// Beneath the base directory of the XDG rules, so every program's folder has its own name.
const char* const PLAYER_DIR = "plumrae";
const char* const XDG_FALLBACK = ".local/share"; // under HOME when XDG_DATA_HOME does not count
const char* const EXTRA_ARCHIVE = "extradata.zip";
// Every display can be resized: a window by the player, a full-screen window
// by the window manager when the monitor's resolution changes (a window that
// cannot be resized is pinned to its size by the hints the library gives it).
constexpr int DISPLAY_FLAGS = ALLEGRO_OPENGL | ALLEGRO_GENERATE_EXPOSE_EVENTS | ALLEGRO_RESIZABLE;

// The window's size to come back to when full screen is switched off: the
// size asked for at start-up, then the one the window had when it last went
// full screen.
DisplaySize windowed_size = {DEFAULT_WINDOW_WIDTH, DEFAULT_WINDOW_HEIGHT};
// What the game looks for in the player's folder.
const char* const PLAYER_FILES[] = {POEM_FILE, ATLAS_FILE, FONT_FILE};
const char* const OSS_DEVICE = "/dev/dsp";

// al_inhibit_screensaver needs the system; shut_down must know whether it is up.
bool allegro_installed = false;
// Set when an error box has been shown, cleared by take_error_box_shown.
bool error_box_shown = false;

// The status of a game whose X server went away under it (as Xlib's own
// handler would give); 255 stays the status of a start-up that failed.
constexpr int EXIT_DISPLAY_LOST = 1;

// Xlib's own handler calls exit() from whichever thread met the broken
// connection, often the library's X thread; the exit handlers then wait for
// the main thread, which waits for X, and the game hangs or crashes. There is
// nothing left to save or show, so the process ends here and now, without
// them. Built with snprintf and write alone: no lock another thread may hold.
int on_display_lost(Display* display) {
    // Every thread that talks to X meets the broken connection; one of them
    // says so and ends the process, the others wait for it.
    static std::atomic_flag ending = ATOMIC_FLAG_INIT;
    if (ending.test_and_set())
        for (;;)
            pause();
    char line[256];
    const int n = std::snprintf(line, sizeof line,
                                "plumrae: Display lost: the connection to the X server %s "
                                "was closed\n",
                                display ? DisplayString(display) : "");
    if (n > 0) {
        const ssize_t written = write(STDERR_FILENO, line, std::min(size_t(n), sizeof line - 1));
        (void)written; // with stderr gone too there is no one left to tell
    }
    _exit(EXIT_DISPLAY_LOST);
}

// Xlib has one handler for the whole process. GTK puts in its own (which ends
// the process without a word) when the native dialog add-on starts, so ours
// goes back in right after that, as well as at start-up and after every box.
void handle_display_loss() {
    XSetIOErrorHandler(on_display_lost);
}

// The native dialog add-on, looked up the first time a box is to be shown. It
// brings up GTK and some fifty libraries besides: linked, they would be loaded
// and relocated at every launch (a tenth of a second on a loaded machine) for a
// box that only a failure shows. Opened once, kept until the process ends.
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

bool covers_monitor(const ALLEGRO_MONITOR_INFO& info) {
    int x = 0, y = 0;
    al_get_window_position(app_display, &x, &y);
    return (al_get_display_flags(app_display) & ALLEGRO_FULLSCREEN_WINDOW) && x == info.x1 &&
           y == info.y1 && al_get_display_width(app_display) == info.x2 - info.x1 &&
           al_get_display_height(app_display) == info.y2 - info.y1;
}

// Allegro 5.2.8 on some X11 window managers leaves a full-screen window as a
// plain, decorated window of the requested size. Setting the flag is a no-op
// while Allegro believes it set, so it is cleared first; either way the window
// manager is asked once more, now that the window is mapped.
void ask_for_full_screen_again() {
    if (al_get_display_flags(app_display) & ALLEGRO_FULLSCREEN_WINDOW)
        al_set_display_flag(app_display, ALLEGRO_FULLSCREEN_WINDOW, false);
    al_set_display_flag(app_display, ALLEGRO_FULLSCREEN_WINDOW, true);
}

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

// The window asked for, no larger than the monitor when there is one.
DisplaySize window_within(const DisplayRequest& request, const ALLEGRO_MONITOR_INFO* monitor) {
    DisplaySize size = {request.width, request.height};
    if (monitor) {
        size.width = std::min(size.width, monitor->x2 - monitor->x1);
        size.height = std::min(size.height, monitor->y2 - monitor->y1);
    }
    return size;
}

bool create_app_display(const DisplayRequest& request) {
    ALLEGRO_MONITOR_INFO info;
    const bool monitor_known = al_get_monitor_info(0, &info);
    const bool full_screen = monitor_known && !request.windowed;
    windowed_size = window_within(request, monitor_known ? &info : nullptr);
    int width = windowed_size.width;
    int height = windowed_size.height;
    if (full_screen) {
        al_set_new_display_flags(DISPLAY_FLAGS | ALLEGRO_FULLSCREEN_WINDOW);
        width = info.x2;
        height = info.y2;
    } else {
        al_set_new_display_flags(DISPLAY_FLAGS | ALLEGRO_WINDOWED);
    }
    app_display = al_create_display(width, height);
    if (!app_display)
        return false;
    al_set_window_constraints(app_display, MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT, 0, 0);
    al_apply_window_constraints(app_display, true);
    if (full_screen && !covers_monitor(info))
        ask_for_full_screen_again();
    return true;
}

DisplaySize display_size(ALLEGRO_DISPLAY* display) {
    return {al_get_display_width(display), al_get_display_height(display)};
}

bool is_socket(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Sound is started only through a driver chosen not to write a file (see
// quiet_audio_driver); Allegro is told which, as it would otherwise try each
// in turn.
void start_audio() {
    const char* driver = quiet_audio_driver(
        std::getenv("PULSE_SERVER"), is_socket(pulse_socket_path(std::getenv("XDG_RUNTIME_DIR"))),
        access(OSS_DEVICE, W_OK) == 0);
    if (!driver)
        return;
    al_set_config_value(al_get_system_config(), "audio", "driver", driver);
    if (!al_install_audio())
        return;
    al_reserve_samples(16);
    al_init_acodec_addon();
}

void init_addons() {
    al_init_primitives_addon();
    al_init_font_addon();
    al_init_ttf_addon();
    al_init_image_addon();
}

// The menu and the game pass both to the library without looking, so a
// start-up without them cannot go on.
bool create_timer_and_queue() {
    frame_timer = al_create_timer(1.0 / 60.0);
    if (!frame_timer) {
        report_error("Cannot run", "The frame timer could not be created.");
        return false;
    }
    event_queue = al_create_event_queue();
    if (!event_queue) {
        report_error("Cannot run", "The event queue could not be created.");
        return false;
    }
    // A driver that failed to install has no source; registering null would crash.
    if (al_is_keyboard_installed())
        al_register_event_source(event_queue, al_get_keyboard_event_source());
    al_register_event_source(event_queue, al_get_display_event_source(app_display));
    al_register_event_source(event_queue, al_get_timer_event_source(frame_timer));
    if (al_is_mouse_installed())
        al_register_event_source(event_queue, al_get_mouse_event_source());
    return true;
}

bool ends_in_build_config_dir(const ALLEGRO_PATH* path) {
    if (al_get_path_num_components(path) == 0)
        return false;
    const char* last = al_get_path_component(path, -1);
    for (const char* name : BUILD_CONFIG_DIRS)
        if (std::strcmp(last, name) == 0)
            return true;
    return false;
}

// The root: an absolute path's text starts with an empty component, so the
// root has that one or none.
bool names_no_directory(const ALLEGRO_PATH* path) {
    const int n = al_get_path_num_components(path);
    return n == 0 || (n == 1 && al_get_path_component(path, 0)[0] == '\0');
}

std::string native_path(const ALLEGRO_PATH* path) {
    return al_path_cstr(path, ALLEGRO_NATIVE_PATH_SEP);
}

// What stands at the path instead of a directory, or empty if it is one (or
// nothing is there, which PhysicsFS reports well enough). A mount opens
// anything that is not a directory as an archive, and opening a named pipe
// blocks, so this is asked first.
std::string not_a_directory(std::string path) {
    // "data/" names a directory: a file there would fail stat as "not a directory".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return std::string();
    return std::string("it is ") + file_kind_name(st.st_mode) + ", not a directory";
}

// What an error from looking the folder up means to the player.
std::string folder_error_text(int err, const std::string& dir) {
    if (err == EACCES || err == EPERM)
        return "permission denied";
    if (err == ENAMETOOLONG)
        return "its path is " + std::to_string(dir.size()) +
               " characters long, more than the system takes";
    if (err == ENOTDIR)
        return "a part of its path is not a folder";
    if (err == ELOOP)
        return "too many symbolic links in its path";
    return file_error_text(err);
}

// The XDG rules: a relative path in the environment is ignored, as it would
// mean a different folder in every working directory.
bool is_absolute(const char* path) {
    return path && path[0] == '/';
}

std::string joined(std::string base, const char* rest) {
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/" + rest;
}

// A path of thousands of characters would make a line of thousands: its
// middle is left out.
std::string shown_path(const std::string& path) {
    constexpr size_t SHOWN_END = 60;
    if (path.size() <= 3 * SHOWN_END)
        return path;
    return path.substr(0, SHOWN_END) + "..." + path.substr(path.size() - SHOWN_END);
}

// Mounted first, so the player's copy of a file wins over the shipped one. The
// folder is a convenience: one that is missing is passed over in silence (most
// players have none), and one that cannot be used is passed over with a line
// that says why, so the game runs on its own data rather than blaming it.
void mount_player_dir() {
    const std::string dir = player_data_dir();
    if (dir.empty())
        return;
    const PlayerDirCheck check = check_player_dir(dir);
    std::string reason = check.reason;
    if (check.state == PlayerDirState::Usable && !PHYSFS_mount(dir.c_str(), nullptr, 1))
        reason = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    if (!reason.empty())
        say("Player folder skipped",
            shown_path(dir) + ": " + reason + "; the game reads its own data");
}

bool mount_data_dir(const std::string& dir) {
    // PhysicsFS calls a "data" that is a plain file "not found"; the player is
    // told what is really there.
    std::string reason = not_a_directory(dir);
    if (reason.empty() && PHYSFS_mount(dir.c_str(), nullptr, 1))
        return true;
    if (reason.empty())
        reason = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    report_error("Cannot run",
                 "The data directory " + dir + " could not be opened (" + reason + ").");
    return false;
}

// The archive is optional: a missing one, or one that is no plain file or no
// zip, leaves the search path as it was. One the game will not mount (see
// app/extra_archive.h) is named on standard error with the reason.
void mount_archive_beside_executable(const std::string& archive) {
    // Read at the very path that is mounted, not relative to the working directory.
    const std::string refusal = mount_extra_archive(archive);
    if (!refusal.empty())
        say("Archive not used", archive + ": " + refusal);
}

bool mount_virtual_file_system() {
    resources_path = al_get_standard_path(ALLEGRO_RESOURCES_PATH);
    if (!resources_path) {
        report_error("Cannot run", "The directory of the executable is unknown, so its data "
                                   "directory cannot be found.");
        return false;
    }
    const GamePlaces places = game_places(resources_path);
    // An executable in a file-system root has no directory to keep a "data" beside;
    // a root-level "/data" is not taken for the game's own.
    if (places.data_dir.empty()) {
        report_error("Cannot run", "No data directory: the executable lies in the root " +
                                       native_path(resources_path) + ".");
        return false;
    }
    trim_build_config_dir(resources_path);
    mount_player_dir();
    if (!mount_data_dir(places.data_dir))
        return false;
    mount_archive_beside_executable(places.archive);
    return true;
}

} // namespace

bool trim_build_config_dir(ALLEGRO_PATH* path) {
    if (!ends_in_build_config_dir(path))
        return false;
    al_remove_path_component(path, -1);
    return true;
}

std::string player_data_dir(const char* xdg_data_home, const char* home) {
    if (is_absolute(xdg_data_home))
        return joined(xdg_data_home, PLAYER_DIR);
    if (is_absolute(home))
        return joined(joined(home, XDG_FALLBACK), PLAYER_DIR);
    return "";
}

std::string player_data_dir() {
    return player_data_dir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

GamePlaces game_places(const ALLEGRO_PATH* executable_dir) {
    if (names_no_directory(executable_dir))
        return {};
    // Worked on the path's text, which ends in a separator: the path itself is
    // only read, and no other is made.
    std::string dir = native_path(executable_dir);
    if (ends_in_build_config_dir(executable_dir))
        dir.erase(dir.size() - std::strlen(al_get_path_component(executable_dir, -1)) - 1);
    return {dir + DATA_DIR, dir + EXTRA_ARCHIVE};
}

PlayerDirCheck check_player_dir(const std::string& dir) {
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return {PlayerDirState::Missing, ""};
        return {PlayerDirState::Unusable, folder_error_text(errno, dir)};
    }
    if (stat(dir.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return {PlayerDirState::Unusable, "a symbolic link to a folder that does not exist"};
        return {PlayerDirState::Unusable, folder_error_text(errno, dir)};
    }
    if (!S_ISDIR(st.st_mode))
        return {PlayerDirState::Unusable, "not a folder"};
    if (access(dir.c_str(), X_OK) != 0)
        return {PlayerDirState::Unusable, folder_error_text(errno, dir)};
    // The folder itself may be fine and its files still out of reach: a path
    // a few characters short of the system's limit has no room for their names.
    for (const char* name : PLAYER_FILES) {
        const std::string file = joined(dir, name);
        if (lstat(file.c_str(), &st) == 0 || errno == ENOENT)
            continue;
        if (errno == ENAMETOOLONG)
            return {PlayerDirState::Unusable,
                    "its path is " + std::to_string(dir.size()) +
                        " characters long, too long for the files in it to be opened"};
        return {PlayerDirState::Unusable, folder_error_text(errno, dir)};
    }
    return {PlayerDirState::Usable, ""};
}

std::string pulse_socket_path(const char* runtime_dir) {
    return is_absolute(runtime_dir) ? joined(runtime_dir, "pulse/native") : "";
}

const char* quiet_audio_driver(const char* pulse_server, bool pulse_socket, bool oss_device) {
    if ((pulse_server && pulse_server[0]) || pulse_socket)
        return "pulseaudio";
    if (oss_device)
        return "oss";
    return nullptr;
}

std::string asset_path(const char* name) {
    const char* dir = PHYSFS_isInit() ? PHYSFS_getRealDir(name) : nullptr;
    // PhysicsFS finds no entry of the archive it cannot read the local header
    // of, and none of an archive it was never given; the archive's directory
    // still says the file is there.
    if (!dir && !extra_archive.path.empty() && find_zip_entry(extra_archive.index, name))
        dir = extra_archive.path.c_str();
    if (!dir)
        return name;
    std::string path = dir;
    const char* separator = PHYSFS_getDirSeparator();
    if (path.size() < std::strlen(separator) ||
        path.compare(path.size() - std::strlen(separator), std::string::npos, separator) != 0)
        path += separator;
    return path + name;
}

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
    if (allegro_installed && !dialog_addon.is_initialized() && !dialog_addon.init())
        return;
    // GTK puts in its own X handler as the add-on starts; ours goes back in.
    if (allegro_installed)
        handle_display_loss();
    dialog_addon.show(app_display, "Error", heading, text.c_str(), nullptr,
                      ALLEGRO_MESSAGEBOX_ERROR);
    error_box_shown = true;
    if (allegro_installed)
        handle_display_loss();
}

void prepare_process() {
    // open() takes the lowest free descriptor, so in this order each closed
    // one is the one filled.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF && open("/dev/null", O_RDWR) == -1)
            break; // no /dev/null: nothing better to put there
    }
    std::signal(SIGPIPE, SIG_IGN);
}

bool take_error_box_shown() {
    const bool shown = error_box_shown;
    error_box_shown = false;
    return shown;
}

bool start_up(const char* argv0, const DisplayRequest& request) {
    if (!al_init()) {
        report_error("Cannot run", "al_init() failed!");
        return false;
    }
    allegro_installed = true;
    handle_display_loss();
    skip_compose_table();
    al_install_keyboard();
    al_install_mouse();
    al_install_joystick();
    if (!create_app_display(request)) {
        report_error("Cannot run", "Can not create the display.");
        return false;
    }
    al_inhibit_screensaver(true);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA);
    al_set_window_title(app_display, "Plumrae");
    start_audio();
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
    if (!mount_virtual_file_system())
        return false;
    // Only now: the archive test above must go through the standard file interface.
    al_set_physfs_file_interface();
    return true;
}

bool switch_full_screen() {
    if (!app_display)
        return false;
    const bool full = al_get_display_flags(app_display) & ALLEGRO_FULLSCREEN_WINDOW;
    if (!full)
        windowed_size = display_size(app_display);
    if (!al_set_display_flag(app_display, ALLEGRO_FULLSCREEN_WINDOW, !full))
        return false;
    // A window manager gives a window leaving full screen the size it had
    // before; a game begun full screen had none but the monitor's.
    if (full)
        al_resize_display(app_display, windowed_size.width, windowed_size.height);
    return true;
}

DisplaySize acknowledge_display_resize(const ALLEGRO_EVENT& event) {
    // Only app_display's own events name a display to tell: a test's events
    // come from a source of its own.
    if (!app_display || event.any.source != al_get_display_event_source(app_display))
        return {event.display.width, event.display.height};
    al_acknowledge_resize(app_display);
    return display_size(app_display);
}

DisplaySize follow_display_size() {
    if (!app_display)
        return {0, 0};
    al_acknowledge_resize(app_display);
    return display_size(app_display);
}

void shut_down() {
    if (allegro_installed)
        al_inhibit_screensaver(false);
    if (frame_timer)
        al_destroy_timer(frame_timer);
    if (app_display)
        al_destroy_display(app_display);
    if (event_queue)
        al_destroy_event_queue(event_queue);
    if (resources_path)
        al_destroy_path(resources_path);
    frame_timer = nullptr;
    app_display = nullptr;
    event_queue = nullptr;
    resources_path = nullptr;
}
