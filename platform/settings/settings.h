// The player's settings: a small INI file a player may edit ($XDG_CONFIG_HOME/velmor/
// settings.ini, else ~/.config/velmor/settings.ini):
//
//   # a comment, kept
//   [dialog]
//   quality = best
//
// Sections and keys are matched without regard to ASCII case. The file is rewritten whole
// (a new file beside it, synced, renamed over it); every line the program does not know, its
// comments and the order of what it knows stay as the player left them. A settings.ini that
// is a symbolic link (as dotfile managers make them) is rewritten where it leads, beside the
// file there, and stays a link; a link to anything but the player's own file is never
// written through (one line on stderr). A value that cannot be used is ignored with one line
// on stderr and the default taken; a file that cannot be read or is not a settings file at
// all is read as no settings (one line on stderr) and kept, as it is, under the name
// settings.ini.bad beside the new one when the settings are next stored.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/service.h"

namespace platform {

// A key the program reads, its value when the file has none, and the comment the file shows
// above it once the program has written it there.
struct KnownSetting {
    const char* section;
    const char* key;
    const char* value;
    const char* comment;
};
extern const std::vector<KnownSetting> kKnownSettings;

class Settings {
public:
    // Kept in memory only: nothing is read or stored.
    Settings() = default;
    // The file at `path` (UTF-8); a missing file is no settings.
    static Settings load(const std::string& path);
    // The player's own file.
    static Settings forUser();
    static std::string userPath();

    const std::string& path() const { return path_; }

    // The value as written (spaces around it taken off); none when the key is not there.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // The typed forms: the default when the key is missing or empty, and when its value
    // cannot be used (one line on stderr for each such value).
    int integer(std::string_view section, std::string_view key, int fallback, int min, int max);
    bool flag(std::string_view section, std::string_view key, bool fallback);
    // The index of the value among `words`; `fallback` when it is none of them.
    int choice(std::string_view section, std::string_view key, const std::vector<const char*>& words, int fallback);
    // For values a caller checks itself: says once on stderr why the value is not used.
    void reportBad(std::string_view section, std::string_view key, const std::string& why);

    void set(std::string_view section, std::string_view key, const std::string& value);
    void setInteger(std::string_view section, std::string_view key, int value) {
        set(section, key, std::to_string(value));
    }
    void setFlag(std::string_view section, std::string_view key, bool value) { set(section, key, value ? "yes" : "no"); }

    // Stores the settings when something changed since they were read or last stored, with
    // every known key that is not there yet. False when they could not be stored (one line on
    // stderr); true when there was nothing to do or no file to keep them in.
    bool save();
    // The text save() writes.
    std::string text() const;

private:
    struct Line {
        std::string text;
        std::string section;      // of every line
        std::string key, value;   // of a key line; empty key for anything else
    };
    const Line* find(std::string_view section, std::string_view key) const;
    bool parse(const std::string& text, std::string& why);

    std::string path_;
    std::vector<Line> lines_;
    bool changed_ = false;
    bool damaged_ = false;  // the file is kept aside before it is replaced
    std::set<std::string> reported_;
};

// The settings of this start: the player's file, read when first asked for, unless other
// settings are installed (the test host keeps them in memory).
template <>
Settings& Service<Settings>::fallback();
inline Settings& settings() { return Service<Settings>::get(); }

}  // namespace platform
