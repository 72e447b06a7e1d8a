#include "platform/settings/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/files/files.h"
#include "platform/files/folder.h"
#include "platform/process_state.h"

namespace platform {

const std::vector<KnownSetting> kKnownSettings = {
    {"dialog", "display_driver", "", "The settings dialog's last choices. Empty: the first line of its list."},
    {"dialog", "device", "", nullptr},
    {"dialog", "colour_mode", "", "Colour depth in bits: 16, 24 or 32."},
    {"dialog", "quality", "normal", "normal, best or fast."},
    {"dialog", "view_size", "full", "full, medium or small."},
    {"dialog", "smooth_display", "yes", nullptr},
    {"dialog", "cache", "yes", nullptr},
    {"window", "x", "", "The game's window: where it was (empty: centred), its size, and full screen."},
    {"window", "y", "", nullptr},
    {"window", "width", "640", nullptr},
    {"window", "height", "480", nullptr},
    {"window", "fullscreen", "no", nullptr},
    {"display", "render_scale", "1",
     "The races' 3D picture: render_scale 1 to 8 (times 640 x 480) or native; wide off, 16:9, "
     "16:10 or 21:9; smooth off, display (its refresh rate) or 10 to 500 pictures a second. "
     "--render-scale, --wide and --smooth on the command line win over these."},
    {"display", "wide", "off", nullptr},
    {"display", "smooth", "off", nullptr},
    {"keys", "left", "Left",
     "Keys as SDL names them (Left, Z, Return, Space, Left Shift, Keypad 8), several separated by commas "
     "(the comma key itself is ','); empty: none. Button 3 counts as button 1, as a controller's does."},
    {"keys", "right", "Right", nullptr},
    {"keys", "up", "Up", nullptr},
    {"keys", "down", "Down", nullptr},
    {"keys", "button1", "Z, C, Return, Keypad Enter", nullptr},
    {"keys", "button2", "X", nullptr},
    {"keys", "button3", "", nullptr},
    {"keys", "pause", "Escape", nullptr},
};

namespace {

constexpr size_t kLargestFile = 64 * 1024;
constexpr const char* kHeader = "# Velmor's settings, read at every start (velmor(6)); lines the game does not know are kept.";

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

const KnownSetting* known(std::string_view section, std::string_view key) {
    for (const KnownSetting& s : kKnownSettings)
        if (sameName(s.section, section) && sameName(s.key, key)) return &s;
    return nullptr;
}

void say(const std::string& text) { std::fprintf(stderr, "velmor: %s\n", text.c_str()); }

}  // namespace

Settings Settings::load(const std::string& path) {
    Settings settings;
    settings.path_ = path;
    std::u16string wide;
    if (!files::toUtf16(path, wide)) return settings;
    std::FILE* file = files::openFile(wide, "rb");
    if (!file) {
        if (files::lastError() != files::FileError::NotFound && files::lastError() != files::FileError::PathNotFound) {
            // The player's all the same: kept aside before the defaults take its place.
            settings.damaged_ = true;
            say(path + ": cannot be read (" + files::lastErrorText() + "); the default settings are used");
        }
        return settings;
    }
    std::string text(kLargestFile + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    std::string why;
    if (readError) why = "cannot be read";
    else if (text.size() > kLargestFile) why = "is larger than a settings file can be";
    if (why.empty() && !settings.parse(text, why)) settings.lines_.clear();
    if (!why.empty()) {
        settings.damaged_ = true;
        say(path + ": " + why + "; the default settings are used");
    }
    return settings;
}

std::string Settings::userPath() {
    std::string folder;
    const std::u16string wide = files::userConfigFolder("velmor");
    if (wide.empty() || !files::toUtf8(wide, folder)) return {};
    return folder + "settings.ini";
}

Settings Settings::forUser() {
    const std::string path = userPath();
    return path.empty() ? Settings() : load(path);
}

bool Settings::parse(const std::string& text, std::string& why) {
    std::u16string check;
    if (!files::toUtf16(text, check)) {
        why = "is not UTF-8 text";
        return false;
    }
    std::string section;
    size_t number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        Line line;
        line.text = text.substr(start, end - start);
        if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
        start = end + 1;
        ++number;
        const std::string content = trimmed(line.text);
        if (std::any_of(content.begin(), content.end(), [](char c) { return c != '\t' && static_cast<unsigned char>(c) < 0x20; })) {
            why = "line " + std::to_string(number) + " holds a control character";
            return false;
        }
        if (!content.empty() && content[0] == '[') {
            if (content.back() != ']' || trimmed(content.substr(1, content.size() - 2)).empty()) {
                why = "line " + std::to_string(number) + " is not a [section]";
                return false;
            }
            section = trimmed(content.substr(1, content.size() - 2));
        } else if (!content.empty() && content[0] != '#' && content[0] != ';') {
            const size_t equals = content.find('=');
            if (equals == std::string::npos || trimmed(content.substr(0, equals)).empty()) {
                why = "line " + std::to_string(number) + " is not a setting (key = value), a [section] or a comment";
                return false;
            }
            line.key = trimmed(content.substr(0, equals));
            line.value = trimmed(content.substr(equals + 1));
        }
        line.section = section;
        lines_.push_back(std::move(line));
    }
    return true;
}

const Settings::Line* Settings::find(std::string_view section, std::string_view key) const {
    // The last of the same key counts, as a player adding a line below expects.
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line)
        if (!line->key.empty() && sameName(line->section, section) && sameName(line->key, key)) return &*line;
    return nullptr;
}

std::optional<std::string> Settings::value(std::string_view section, std::string_view key) const {
    const Line* line = find(section, key);
    if (!line) return std::nullopt;
    return line->value;
}

void Settings::reportBad(std::string_view section, std::string_view key, const std::string& why) {
    std::string name = "[" + std::string(section) + "] " + std::string(key);
    if (!reported_.insert(name).second) return;
    const auto given = value(section, key);
    say((path_.empty() ? std::string("settings") : path_) + ": " + name + " = \"" + given.value_or("") + "\" " + why);
}

int Settings::integer(std::string_view section, std::string_view key, int fallback, int min, int max) {
    const auto given = value(section, key);
    if (!given || given->empty()) return fallback;
    long long number = 0;
    bool ok = given->size() <= 10;
    size_t i = (*given)[0] == '-' ? 1 : 0;
    ok = ok && i < given->size();
    for (; ok && i < given->size(); ++i) {
        ok = (*given)[i] >= '0' && (*given)[i] <= '9';
        number = number * 10 + ((*given)[i] - '0');
    }
    if ((*given)[0] == '-') number = -number;
    if (!ok || number < min || number > max) {
        reportBad(section, key,
                  "is not a whole number from " + std::to_string(min) + " to " + std::to_string(max) + "; " +
                      std::to_string(fallback) + " is used");
        return fallback;
    }
    return static_cast<int>(number);
}

bool Settings::flag(std::string_view section, std::string_view key, bool fallback) {
    const auto given = value(section, key);
    if (!given || given->empty()) return fallback;
    for (const char* yes : {"yes", "true", "on", "1"})
        if (sameName(*given, yes)) return true;
    for (const char* no : {"no", "false", "off", "0"})
        if (sameName(*given, no)) return false;
    reportBad(section, key, std::string("is neither yes nor no; ") + (fallback ? "yes" : "no") + " is used");
    return fallback;
}

int Settings::choice(std::string_view section, std::string_view key, const std::vector<const char*>& words,
                     int fallback) {
    const auto given = value(section, key);
    if (!given || given->empty()) return fallback;
    std::string list;
    for (size_t i = 0; i < words.size(); ++i) {
        if (sameName(*given, words[i])) return static_cast<int>(i);
        list += (i ? ", " : "") + std::string(words[i]);
    }
    reportBad(section, key,
              "is not one of " + list + "; " +
                  (fallback >= 0 && fallback < static_cast<int>(words.size()) ? words[fallback] : "the default") +
                  " is used");
    return fallback;
}

void Settings::set(std::string_view section, std::string_view key, const std::string& value) {
    // A value is one line.
    const std::string clean = trimmed(value.substr(0, value.find_first_of("\r\n")));
    const std::string written = std::string(key) + (clean.empty() ? " =" : " = " + clean);
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        if (line->key.empty() || !sameName(line->section, section) || !sameName(line->key, key)) continue;
        if (line->value == clean) return;
        line->value = clean;
        line->text = line->key + (clean.empty() ? " =" : " = " + clean);
        changed_ = true;
        return;
    }
    // A new key goes after the last line of its section that is not blank, with the comment
    // of a known key above it; a new section at the end.
    size_t at = lines_.size();
    bool sectionThere = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (!sameName(lines_[i].section, section)) continue;
        sectionThere = true;
        if (!trimmed(lines_[i].text).empty()) at = i + 1;
    }
    std::vector<Line> added;
    if (lines_.empty()) added.push_back({kHeader, "", "", ""});
    const std::string name(section);
    if (!sectionThere) {
        if (!added.empty() || (!lines_.empty() && !trimmed(lines_.back().text).empty()))
            added.push_back({"", lines_.empty() ? "" : lines_.back().section, "", ""});
        added.push_back({"[" + name + "]", name, "", ""});
    }
    if (const KnownSetting* k = known(section, key); k && k->comment) added.push_back({"# " + std::string(k->comment), name, "", ""});
    added.push_back({written, name, std::string(key), clean});
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    changed_ = true;
}

std::string Settings::text() const {
    std::string out;
    for (const Line& line : lines_) out += line.text + "\n";
    return out;
}

bool Settings::save() {
    if (path_.empty() || !changed_) return true;
    for (const KnownSetting& k : kKnownSettings)
        if (!find(k.section, k.key)) set(k.section, k.key, k.value);

    std::u16string wide;
    const size_t slash = path_.rfind('/');
    bool ok = slash != std::string::npos && files::toUtf16(path_, wide);
    const std::u16string folderPath = ok ? wide.substr(0, wide.rfind(u'/') + 1) : u"";
    ok = ok && files::createFolders(folderPath);
    // A settings file that is a link (a dotfile manager's) is written where it leads, the link
    // kept, when that is the player's own file.
    files::Folder folder;
    std::u16string name;
    std::string target;
    ok = ok && files::Folder::followOwnLink(wide, folder, name, &target);
    // What could not be read is the player's: it stays beside the new file.
    if (ok && damaged_ && folder.kind(name) == files::EntryKind::File) ok = folder.keepAside(name, name + u".bad");
    const std::string content = text();
    ok = ok && folder.replace(name, content.data(), content.size());
    if (!ok) {
        const std::string leads = !target.empty() && target != path_ ? "it leads to " + target + ": " : "";
        say("cannot store the settings in " + path_ + " (" + leads + files::lastErrorText() + ")");
        return false;
    }
    changed_ = damaged_ = false;
    return true;
}

namespace {
struct UserSettings {
    Settings settings;
    bool loaded = false;
};
UserSettings g_user;
const ProcessRecord g_userRecord([] { g_user = UserSettings{}; });
}  // namespace

template <>
Settings& Service<Settings>::fallback() {
    if (!g_user.loaded) {
        g_user.settings = Settings::forUser();
        g_user.loaded = true;
    }
    return g_user.settings;
}

}  // namespace platform
