// Linked into the tests of a LeakSanitizer build only. Libraries stay mapped once loaded:
// SDL unloads the GL driver it loaded (Mesa's EGL and its DRI driver) at quit, and what the
// driver still held from its own globals would then count as leaked memory, in frames of an
// unknown module that no suppression can name. Kept loaded, such memory stays reachable, and
// a real leak in a library is still reported, under the library's name.
extern "C" int dlclose(void*) { return 0; }
