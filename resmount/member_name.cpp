/*
 * Decides whether a name read from the archive may become a path below the unpack folder. It first
 * checks a fixed three-letter root and a backslash, then walks the rest one backslash-separated
 * component at a time, failing on the first bad one.
 */
#include "resmount/mount_steps.h"

namespace resmount {

namespace {
bool allowedCharacter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'-' || c == u'.';
}
}  // namespace

bool checkMemberName(std::u16string_view name) {
    // Five units are the least that can pass: three for the root, one backslash and a one-unit
    // component.
    if (name.size() < 5) return false;
    std::u16string_view root = name.substr(0, 3);
    if (root != u"GRP" && root != u"SYS" && root != u"XXX" && root != u"XXZ") return false;
    if (name[3] != u'\\') return false;

    std::u16string_view rest = name.substr(4);
    size_t start = 0;
    for (;;) {
        size_t end = rest.find(u'\\', start);
        std::u16string_view component =
            rest.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
        // A doubled or trailing backslash yields an empty component, and "." or ".." fail the dot
        // test, so no component can step outside the folder.
        if (component.empty() || component.front() == u'.' || component.back() == u'.') return false;
        for (char16_t c : component) {
            if (!allowedCharacter(c)) return false;
        }
        if (end == std::u16string_view::npos) return true;
        start = end + 1;
    }
}

}  // namespace resmount
