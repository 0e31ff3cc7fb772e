/*
 * Implements an ALLEGRO_FILE_INTERFACE over read-only bytes held through a shared_ptr. Each handle
 * keeps its own OwnedBytes, with a position and an end flag, so several handles read the same
 * bytes independently. The handle's userdata points at that record, and closing the handle deletes
 * it, which lets go of that handle's share of the bytes.
 */
#include "files/memory_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct OwnedBytes {
    SharedBytes bytes;
    int64_t at;
    bool at_end; // a read has asked for more than was left
};

OwnedBytes& owned(ALLEGRO_FILE* file) {
    return *static_cast<OwnedBytes*>(al_get_file_userdata(file));
}

bool owned_close(ALLEGRO_FILE* file) {
    delete &owned(file);
    return true;
}

size_t owned_read(ALLEGRO_FILE* file, void* out, size_t size) {
    OwnedBytes& f = owned(file);
    // at never exceeds the size, because a seek is bounded to it and a read advances by at most
    // what is left.
    const size_t left = f.bytes->size() - size_t(f.at);
    const size_t n = std::min(size, left);
    if (n > 0)
        std::memcpy(out, f.bytes->data() + f.at, n);
    f.at += int64_t(n);
    // Set like feof on a short read: with 10 bytes and at 8, a read of 4 returns 2 and sets
    // at_end.
    f.at_end = n < size;
    return n;
}

size_t owned_write(ALLEGRO_FILE*, const void*, size_t) {
    return 0;
}

bool owned_flush(ALLEGRO_FILE*) {
    return true;
}

int64_t owned_tell(ALLEGRO_FILE* file) {
    return owned(file).at;
}

bool owned_seek(ALLEGRO_FILE* file, int64_t offset, int whence) {
    OwnedBytes& f = owned(file);
    const int64_t size = int64_t(f.bytes->size());
    const int64_t base = whence == ALLEGRO_SEEK_CUR ? f.at : whence == ALLEGRO_SEEK_END ? size : 0;
    // The target must land within 0 to size. For example, with 100 bytes, ALLEGRO_SEEK_END with
    // -100 reaches 0, but +1 is refused. Any other whence counts from the start.
    if (offset < -base || offset > size - base)
        return false;
    f.at = base + offset;
    f.at_end = false;
    return true;
}

bool owned_eof(ALLEGRO_FILE* file) {
    return owned(file).at_end;
}

int owned_error(ALLEGRO_FILE*) {
    return 0;
}

const char* owned_error_text(ALLEGRO_FILE*) {
    return "";
}

void owned_clear_error(ALLEGRO_FILE* file) {
    owned(file).at_end = false;
}

int owned_unget(ALLEGRO_FILE*, int) {
    return EOF;
}

off_t owned_size(ALLEGRO_FILE* file) {
    return off_t(owned(file).bytes->size());
}

const ALLEGRO_FILE_INTERFACE OWNED_BYTES = {
    nullptr, // opened only by open_owned_memfile and open_shared_memfile
    owned_close, owned_read,  owned_write,      owned_flush,       owned_tell,  owned_seek,
    owned_eof,   owned_error, owned_error_text, owned_clear_error, owned_unget, owned_size,
};

} // namespace

ALLEGRO_FILE* open_owned_memfile(std::vector<unsigned char> bytes) {
    return open_shared_memfile(
        std::make_shared<const std::vector<unsigned char>>(std::move(bytes)));
}

ALLEGRO_FILE* open_shared_memfile(SharedBytes bytes) {
    OwnedBytes* f = new OwnedBytes{std::move(bytes), 0, false};
    ALLEGRO_FILE* file = al_create_file_handle(&OWNED_BYTES, f);
    if (!file)
        delete f;
    return file;
}
