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

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/service.h"

namespace platform {

class Settings;

// A section of the file, declared by the part of the program that owns its keys. `place`
// orders the sections a rewrite adds to a file (lowest first), so that every file the program
// writes anew shows them in the same order, whichever part happened to register first.
struct SettingsSection {
    const char* name;
    int place;
};

// A key the program reads: its section (which must outlive it), its value when the file has
// none (as the file writes it) and the comment the file shows above it once the program has
// written it there. Each is a Setting, declared by the part of the program that reads it; while
// it exists it is known to the store, and a rewrite adds it to a file that does not have it, so
// the file shows what can be set.
class KnownSetting {
public:
    const SettingsSection& section() const { return section_; }
    const char* key() const { return key_; }
    const std::string& fallbackText() const { return fallbackText_; }
    const char* comment() const { return comment_; }
    // The value as the file writes it (spaces around it taken off), empty or not; none when the
    // key is not there.
    std::optional<std::string> written(const Settings& settings) const;

    KnownSetting(const KnownSetting&) = delete;
    KnownSetting& operator=(const KnownSetting&) = delete;

protected:
    KnownSetting(const SettingsSection& section, const char* key, std::string fallbackText,
                 const char* comment);
    ~KnownSetting();

private:
    const SettingsSection& section_;
    const char* key_;
    std::string fallbackText_;
    const char* comment_;
};

// The keys the program knows now, sections by their place, keys in the order their section's
// owner declared them.
std::vector<const KnownSetting*> knownSettings();

// How a value of type T is written in the file: `parse` reads a value (never empty; none when
// it cannot be used), `format` writes one, and `expected` says what a value must be, for the
// line on stderr about one that cannot be used ("a whole number from 1 to 8").
template <class T>
struct SettingForm {
    std::function<std::optional<T>(const std::string&)> parse;
    std::function<std::string(const T&)> format;
    std::string expected;
};

// The usual forms. Words are matched without regard to ASCII case.
SettingForm<int> wholeNumber(int min, int max);
SettingForm<std::optional<int>> wholeNumberOrNone(int min, int max);  // none is written empty
SettingForm<bool> yesOrNo();  // yes, true, on, 1 / no, false, off, 0; written yes or no
SettingForm<int> oneOf(std::vector<const char*> words);  // the word's index
SettingForm<std::string> anyText();  // for values their reader checks itself

// One setting: its key, its type, its default and how its values are checked.
template <class T>
class Setting final : public KnownSetting {
public:
    Setting(const SettingsSection& section, const char* key, T fallback, SettingForm<T> form,
            const char* comment = nullptr)
        : KnownSetting(section, key, form.format(fallback), comment),
          fallback_(std::move(fallback)),
          form_(std::move(form)) {}

    const T& fallback() const { return fallback_; }
    // The value of `settings`, the default when there is none that can be used.
    T read(Settings& settings) const { return stored(settings).value_or(fallback_); }
    // The value of `settings`; none when the key is missing or empty, and when its value cannot
    // be used (one line on stderr, once).
    std::optional<T> stored(Settings& settings) const;
    void write(Settings& settings, const T& value) const;
    // For what only the reader can check: says once on stderr why the value is not used.
    void reportBad(Settings& settings, const std::string& why) const;

private:
    T fallback_;
    SettingForm<T> form_;
};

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
    // Says once on stderr why the value is not used.
    void reportBad(std::string_view section, std::string_view key, const std::string& why);
    void set(std::string_view section, std::string_view key, const std::string& value);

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

template <class T>
std::optional<T> Setting<T>::stored(Settings& settings) const {
    const auto given = written(settings);
    if (!given || given->empty()) return std::nullopt;
    if (std::optional<T> value = form_.parse(*given)) return value;
    reportBad(settings, "is not " + form_.expected + "; " +
                            (fallbackText().empty() ? std::string("it is left unset")
                                                    : fallbackText() + " is used"));
    return std::nullopt;
}

template <class T>
void Setting<T>::write(Settings& settings, const T& value) const {
    settings.set(section().name, key(), form_.format(value));
}

template <class T>
void Setting<T>::reportBad(Settings& settings, const std::string& why) const {
    settings.reportBad(section().name, key(), why);
}

// The settings of this start: the player's file, read when first asked for, unless other
// settings are installed (the test host keeps them in memory).
template <>
Settings& Service<Settings>::fallback();
inline Settings& settings() { return Service<Settings>::get(); }

}  // namespace platform
