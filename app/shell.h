// The program-wide objects and the start-up and shutdown that own them.
//
// start_up creates app_display (a resizable full-screen window on the first
// monitor, or the window the player asked for), frame_timer (1/60 s, stopped)
// and event_queue (keyboard, display, timer, mouse, in that order), sets the
// non-premultiplied
// blender and mounts the PhysicsFS search path: the player's own folder when it
// exists and can be used, then the "data" directory beside the executable, then
// the optional "extradata.zip" when it may be (app/extra_archive); a folder or
// archive passed over is named in one line on standard error. It then switches
// file access to PhysicsFS. Sound is started only through a driver that writes
// no file. Screens borrow these objects and never destroy them.
// shut_down releases whatever start_up managed to create, so it is safe after
// a start-up that failed part-way. switch_full_screen, acknowledge_display_resize
// and follow_display_size let the screens follow the display's size as the
// player, the window manager or a change of resolution changes it. When the X
// server goes away, at any moment
// after al_init, the process ends at once with status 1 and the line
// "plumrae: Display lost: ..." on standard error, running no exit handler.
#pragma once

#include <allegro5/allegro.h>
#include <string>

extern ALLEGRO_DISPLAY* app_display;
extern ALLEGRO_TIMER* frame_timer;
extern ALLEGRO_EVENT_QUEUE* event_queue;
extern ALLEGRO_PATH* resources_path;

// The window the game opens when it is not full screen and no size is given,
// and the bounds of a window's size: smaller, the words of a poem are no
// longer legible (a window manager keeps a player's resizing above them too);
// larger, no graphics driver draws.
constexpr int DEFAULT_WINDOW_WIDTH = 1024;
constexpr int DEFAULT_WINDOW_HEIGHT = 768;
constexpr int MIN_WINDOW_WIDTH = 320;
constexpr int MIN_WINDOW_HEIGHT = 240;
constexpr int MAX_WINDOW_SIDE = 16384;

// How the display opens: full screen on the first monitor, or a window of
// width x height (no larger than the first monitor). Without monitor
// information it is a window either way.
struct DisplayRequest {
    bool windowed = false;
    int width = DEFAULT_WINDOW_WIDTH;
    int height = DEFAULT_WINDOW_HEIGHT;
};

struct DisplaySize {
    int width;
    int height;
};

// The first thing main does, before anything opens a file: each of the
// descriptors 0, 1 and 2 that is closed is opened on /dev/null, so the next
// file or socket opened (the X connection) never takes the place of standard
// error, where every message of the game goes; and SIGPIPE is ignored, so a
// write to a connection that has gone (the X server's) fails with EPIPE and
// is handled, instead of ending the process by a signal.
void prepare_process();

// True when everything the game cannot do without is ready. On false the
// caller still calls shut_down.
bool start_up(const char* argv0, const DisplayRequest& request = DisplayRequest{});
void shut_down();

// Switches app_display between full screen and a window, waiting for the
// window manager's answer (a fraction of a second; a second at most, as when
// there is no window manager to answer). The window comes back at the size it
// had before it went full screen, or the size asked for at start-up. Returns
// false when there is no display or the library refused; the display's size
// may have changed either way, and no resize event says so when the game
// itself set it: the caller reads it.
bool switch_full_screen();

// For a resize event: tells the library the display's new size, so its back
// buffer follows, and returns that size as the library now has it (several
// events of one drag come down to the last size). An event that is not
// app_display's, as tests make, gives the size it carries.
DisplaySize acknowledge_display_resize(const ALLEGRO_EVENT& event);

// Brings app_display's back buffer to its window's size, which a resize no
// screen has seen may have changed (one during the splash, which reads no
// events, or one dropped as a game flushes the queue), and returns it.
DisplaySize follow_display_size();

// Drops one trailing build-configuration directory ("Debug", "RelWithDebInfo",
// "Release" or "Profile", exact case) from a directory path. Returns true if
// one was removed.
bool trim_build_config_dir(ALLEGRO_PATH* path);

// The game's own places, worked out from the directory that holds its
// executable: the "data" directory and the "extradata.zip" beside it, once a
// trailing build-configuration directory is dropped (trim_build_config_dir).
// Start-up mounts them, --help names them and the collection checker looks for
// the font there. Paths in the system's notation, the directory's without a
// trailing separator; both "" when executable_dir has no component (an
// executable in the root keeps no "data" beside it).
struct GamePlaces {
    std::string data_dir;
    std::string archive;
};
GamePlaces game_places(const ALLEGRO_PATH* executable_dir);

// The player's own folder, searched before "data", so a haiku.txt, tiles.png
// or jap.otf there replaces the shipped one: XDG_DATA_HOME/plumrae, or
// HOME/.local/share/plumrae when XDG_DATA_HOME is unset, empty or relative.
// Returns "" when there is no absolute place for it. Nothing is created.
std::string player_data_dir(const char* xdg_data_home, const char* home);
// The same, from this process's environment.
std::string player_data_dir();

// Which of Allegro's audio drivers the game starts sound through ("pulseaudio"
// or "oss", the names its configuration takes), or null for none, so that
// starting sound writes no file. PulseAudio's client, asked to connect with no
// server named, first works out its runtime directory: with XDG_RUNTIME_DIR
// unset it makes ~/.config/pulse/<machine id>-runtime, a link to a new
// /tmp/pulse-XXXXXX, whether a server answers or not; OpenAL probes PulseAudio
// the same way. So PulseAudio is taken only when a server is plainly there
// (pulse_server, the PULSE_SERVER variable, names one, or its socket lies in
// XDG_RUNTIME_DIR), OSS when its device may be opened, and otherwise none:
// the game plays no sound, so nothing is lost.
const char* quiet_audio_driver(const char* pulse_server, bool pulse_socket, bool oss_device);
// XDG_RUNTIME_DIR/pulse/native, where a running PulseAudio (or PipeWire's
// stand-in) listens; "" when runtime_dir is unset, empty or relative.
std::string pulse_socket_path(const char* runtime_dir);

// Whether the player's folder can be used: Missing when nothing is there
// (no fault: most players have none), Unusable with a reason the player can
// read when something is there that the game cannot read its files from (no
// folder, no permission, a path too long for the names of the files in it).
enum class PlayerDirState { Usable, Missing, Unusable };
struct PlayerDirCheck {
    PlayerDirState state;
    std::string reason; // empty unless Unusable
};
PlayerDirCheck check_player_dir(const std::string& dir);

// Where the copy of an asset that the game reads lies: the folder or archive
// of the search path that holds it, then its name, so a message names the very
// file at fault; an entry of "extradata.zip" is named so even when PhysicsFS
// cannot read it or the archive is not used. Returns the bare name when
// nothing holds it or PhysicsFS is not started.
std::string asset_path(const char* name);

// The line "plumrae: <heading>: <text>" on standard error, and nothing else:
// for what the player should know but that stops nothing.
void say(const char* heading, const std::string& text);

// Says what went wrong: the line "plumrae: <heading>: <text>" on standard
// error, then a native error box titled "Error". Blocks until the box is
// dismissed; shows no box when the native dialog add-on cannot run or its
// library (looked up only then, not linked) cannot be found.
void report_error(const char* heading, const std::string& text);

// True once after each error box (then false until the next one): the box
// had the keyboard, so keys let go while it was up never reached the game.
bool take_error_box_shown();
