// UTF-8, the one decoder of the game and its checker.
//
// A character is well formed only in its shortest form, never a surrogate,
// never past U+10FFFF: the lengths of utf8_length are the text a font may be
// handed. No allocation but the string appended to; nothing kept.
#pragma once

#include <cstddef>
#include <string>

// The length (1 to 4) of the well-formed character at p, of which available
// bytes are there, or 0 if the bytes there do not start one. A NUL counts as
// not well formed: it would end a C string early.
size_t utf8_length(const unsigned char* p, size_t available);

// The character at text[pos], pos moved past it; a byte that starts no
// well-formed character comes out as U+FFFD, and pos moves one byte.
char32_t next_utf8(const std::string& text, size_t& pos);

// c in UTF-8 at the end of out.
void append_utf8(std::string& out, char32_t c);
