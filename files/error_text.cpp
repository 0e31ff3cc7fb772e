/*
 * Maps an errno to the player's words: a refused access as one phrase, anything else as strerror's
 * text begun in lower case.
 */
#include "files/error_text.h"

#include <cctype>
#include <cerrno>
#include <cstring>

std::string file_error_text(int err) {
    if (err == EACCES || err == EPERM)
        return "permission denied";
    std::string text = std::strerror(err);
    if (!text.empty())
        text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}
