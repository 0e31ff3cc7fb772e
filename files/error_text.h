// An error of the system in the player's words, the one text every message of
// the game and its tools gives for an errno. Nothing here needs Allegro, so
// the archive's reader, which its fuzzer links alone, says its errors in the
// same words. Returns by value; keeps nothing.
#pragma once

#include <string>

// "permission denied" for a refused access, else the system's own text begun
// in lower case.
std::string file_error_text(int err);
