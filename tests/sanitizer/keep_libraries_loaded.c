/* Linked into sanitized builds only. LeakSanitizer looks for leaks as the
 * process exits, after Allegro's exit handler has closed the display and,
 * with it, unloaded the GL driver. Blocks that the driver still pointed to
 * from its own data then look leaked, from an address in no module, which no
 * suppression can name. With every library kept loaded they stay reachable,
 * and a real leak is still reported, with names. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
