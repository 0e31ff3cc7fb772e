// Sound, started only through a driver that writes no file.
//
// The game plays no sound, yet starts the audio system as a game does. Which
// of Allegro's audio drivers it starts through ("pulseaudio" or "oss", the
// names its configuration takes), or none: PulseAudio's client, asked to
// connect with no server named, first works out its runtime directory: with
// XDG_RUNTIME_DIR unset it makes ~/.config/pulse/<machine id>-runtime, a link
// to a new /tmp/pulse-XXXXXX, whether a server answers or not; OpenAL probes
// PulseAudio the same way. So PulseAudio is taken only when a server is
// plainly there (pulse_server, the PULSE_SERVER variable, names one, or its
// socket lies in XDG_RUNTIME_DIR), OSS when its device may be opened, and
// otherwise none: nothing is lost.
#pragma once

#include <string>

const char* quiet_audio_driver(const char* pulse_server, bool pulse_socket, bool oss_device);

// XDG_RUNTIME_DIR/pulse/native, where a running PulseAudio (or PipeWire's
// stand-in) listens; "" when runtime_dir is unset, empty or relative.
std::string pulse_socket_path(const char* runtime_dir);

// Installs audio through quiet_audio_driver's choice for this process's
// environment, reserves the samples and starts the codecs; results ignored.
void start_quiet_audio();
