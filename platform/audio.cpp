#include "platform/audio.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_acodec.h>
#include <allegro5/allegro_audio.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const OSS_DEVICE = "/dev/dsp";

bool is_socket(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

std::string pulse_socket_path(const char* runtime_dir) {
    // The XDG rules: a relative path would mean a different place in every
    // working directory.
    if (!runtime_dir || runtime_dir[0] != '/')
        return "";
    std::string dir = runtime_dir;
    while (!dir.empty() && dir.back() == '/')
        dir.pop_back();
    return dir + "/pulse/native";
}

const char* quiet_audio_driver(const char* pulse_server, bool pulse_socket, bool oss_device) {
    if ((pulse_server && pulse_server[0]) || pulse_socket)
        return "pulseaudio";
    if (oss_device)
        return "oss";
    return nullptr;
}

// Allegro is told which driver, as it would otherwise try each in turn.
void start_quiet_audio() {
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
