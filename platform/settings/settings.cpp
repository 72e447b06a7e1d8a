/*
 * Reads, edits and rewrites the player's INI settings file, keeping every line as text so that
 * unknown lines, comments and order survive a rewrite. load reads the file and parse turns it into
 * Line records, each tagged with the section in force at that line. find and value search those
 * records, and set edits a matching line in place or inserts new lines. Each KnownSetting enters a
 * process-wide registry when constructed and leaves it when destroyed. Before writing, save adds
 * every registered key the file lacks, using its fallback text. The Service fallback loads the
 * player's file lazily on the first get.
 */
#include "platform/settings/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/files/files.h"
#include "platform/files/folder.h"
#include "platform/process_state.h"

namespace platform {

namespace {

// The read buffer is one byte larger than this limit, so an oversized file shows up in the read
// size: a 70000-byte file reads 65537 bytes, which is over the limit.
constexpr size_t kLargestFile = 64 * 1024;
constexpr const char* kHeader = "# Velmor's settings, read at every start (velmor(6)); lines the game does not know are kept.";

// Only ASCII A to Z fold to lower case; every other byte, including UTF-8 multibyte bytes, must
// match exactly. The sizes are compared first because this std::equal reads b for the length of a.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Strips spaces and tabs only, so " \t a b \t" gives "a b" and an all-blank input gives an empty
// string; parse removes a trailing carriage return before calling this.
std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Every setting that exists now, in the order they were made.
std::vector<const KnownSetting*>& registry() {
    // A function-local static, so a KnownSetting defined at namespace scope in another file can
    // register during static initialization whatever the order of files.
    static std::vector<const KnownSetting*> settings;
    return settings;
}

// A linear search in registration order; if two settings share a name, the first registered one is
// returned.
const KnownSetting* known(std::string_view section, std::string_view key) {
    for (const KnownSetting* s : registry())
        if (sameName(s->section().name, section) && sameName(s->key(), key)) return s;
    return nullptr;
}

void say(const std::string& text) { std::fprintf(stderr, "velmor: %s\n", text.c_str()); }

// A whole number from min to max written plainly: an optional minus and at most ten characters.
std::optional<int> wholeNumberIn(const std::string& text, int min, int max) {
    // The ten-character cap keeps the magnitude below 10^10, so the long long cannot overflow.
    // "+5" and a lone "-" are rejected, and "-0" gives 0.
    if (text.empty() || text.size() > 10) return std::nullopt;
    const bool negative = text[0] == '-';
    size_t i = negative ? 1 : 0;
    if (i >= text.size()) return std::nullopt;
    long long number = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        number = number * 10 + (text[i] - '0');
    }
    if (negative) number = -number;
    if (number < min || number > max) return std::nullopt;
    return static_cast<int>(number);
}

}  // namespace

// Every constructed setting is registered, so knownSettings and save see exactly the settings
// alive at that moment.
KnownSetting::KnownSetting(const SettingsSection& section, const char* key,
                           std::string fallbackText, const char* comment)
    : section_(section), key_(key), fallbackText_(std::move(fallbackText)), comment_(comment) {
    registry().push_back(this);
}

// Removing the pointer here means the registry never holds a destroyed setting.
KnownSetting::~KnownSetting() { std::erase(registry(), this); }

std::optional<std::string> KnownSetting::written(const Settings& settings) const {
    return settings.value(section_.name, key_);
}

std::vector<const KnownSetting*> knownSettings() {
    // Sorts a copy; stable_sort keeps registration order among keys whose sections share a place.
    // With places 2 and 1, all place-1 keys come first, in the order they registered.
    std::vector<const KnownSetting*> settings = registry();
    std::stable_sort(settings.begin(), settings.end(),
                     [](const KnownSetting* a, const KnownSetting* b) {
                         return a->section().place < b->section().place;
                     });
    return settings;
}

SettingForm<int> wholeNumber(int min, int max) {
    return {[min, max](const std::string& text) { return wholeNumberIn(text, min, max); },
            [](const int& value) { return std::to_string(value); },
            "a whole number from " + std::to_string(min) + " to " + std::to_string(max)};
}

SettingForm<std::optional<int>> wholeNumberOrNone(int min, int max) {
    // The outer optional is the parse result and the inner one the value. Setting::stored returns
    // none for empty text before calling parse, so a parsed value is always a number.
    return {[min, max](const std::string& text) -> std::optional<std::optional<int>> {
                if (const std::optional<int> number = wholeNumberIn(text, min, max)) return number;
                return std::nullopt;
            },
            [](const std::optional<int>& value) {
                return value ? std::to_string(*value) : std::string();
            },
            "a whole number from " + std::to_string(min) + " to " + std::to_string(max)};
}

// Each word is compared without regard to ASCII case, so "YES" and "Off" are accepted; any other
// text gives none.
SettingForm<bool> yesOrNo() {
    return {[](const std::string& text) -> std::optional<bool> {
                for (const char* yes : {"yes", "true", "on", "1"})
                    if (sameName(text, yes)) return true;
                for (const char* no : {"no", "false", "off", "0"})
                    if (sameName(text, no)) return false;
                return std::nullopt;
            },
            [](const bool& value) { return std::string(value ? "yes" : "no"); }, "yes or no"};
}

// The expected text lists the words in order: {"low", "best"} gives "one of low, best". format
// writes an empty string for an index outside the list.
SettingForm<int> oneOf(std::vector<const char*> words) {
    std::string list;
    for (size_t i = 0; i < words.size(); ++i) list += (i ? ", " : "") + std::string(words[i]);
    return {[words](const std::string& text) -> std::optional<int> {
                for (size_t i = 0; i < words.size(); ++i)
                    if (sameName(text, words[i])) return static_cast<int>(i);
                return std::nullopt;
            },
            [words](const int& index) {
                return index >= 0 && index < static_cast<int>(words.size())
                           ? std::string(words[static_cast<size_t>(index)])
                           : std::string();
            },
            "one of " + list};
}

// Accepts any non-empty text as it stands; the reader must check it and may call
// Setting::reportBad.
SettingForm<std::string> anyText() {
    return {[](const std::string& text) -> std::optional<std::string> { return text; },
            [](const std::string& value) { return value; }, "text"};
}

Settings Settings::load(const std::string& path) {
    Settings settings;
    settings.path_ = path;
    // If the path cannot be converted, the result is empty settings that still remember the path,
    // and they are not marked damaged.
    std::u16string wide;
    if (!files::toUtf16(path, wide)) return settings;
    std::FILE* file = files::openFile(wide, "rb");
    if (!file) {
        // A missing file or folder simply means no settings yet. Any other open failure marks the
        // file damaged so that save keeps it aside rather than overwrite it.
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
    // A failed parse discards the lines already collected, so defaults apply. damaged_ is still
    // set, so the unreadable file is preserved on the next save.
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
    // The folder text is joined to the file name with no separator added. An empty result makes
    // forUser fall back to in-memory settings.
    if (wide.empty() || !files::toUtf8(wide, folder)) return {};
    return folder + "settings.ini";
}

Settings Settings::forUser() {
    const std::string path = userPath();
    return path.empty() ? Settings() : load(path);
}

bool Settings::parse(const std::string& text, std::string& why) {
    std::u16string check;
    // The converted text is not used; the conversion only checks that the bytes are valid UTF-8.
    if (!files::toUtf16(text, check)) {
        why = "is not UTF-8 text";
        return false;
    }
    std::string section;
    size_t number = 0;
    // A last line without a newline is still read, and text ending in a newline yields no extra
    // empty line: "a=1\n" gives one Line.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        Line line;
        line.text = text.substr(start, end - start);
        if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
        start = end + 1;
        ++number;
        const std::string content = trimmed(line.text);
        // Any control character except tab rejects the whole file, including a carriage return in
        // the middle of a line.
        if (std::any_of(content.begin(), content.end(), [](char c) { return c != '\t' && static_cast<unsigned char>(c) < 0x20; })) {
            why = "line " + std::to_string(number) + " holds a control character";
            return false;
        }
        if (!content.empty() && content[0] == '[') {
            // "[]" and "[ ]" are rejected, while "[ dialog ]" names the section "dialog".
            if (content.back() != ']' || trimmed(content.substr(1, content.size() - 2)).empty()) {
                why = "line " + std::to_string(number) + " is not a [section]";
                return false;
            }
            section = trimmed(content.substr(1, content.size() - 2));
        } else if (!content.empty() && content[0] != '#' && content[0] != ';') {
            // The split is at the first '=', so "k = a=b" gives key "k" with value "a=b"; an empty
            // value is allowed.
            const size_t equals = content.find('=');
            if (equals == std::string::npos || trimmed(content.substr(0, equals)).empty()) {
                why = "line " + std::to_string(number) + " is not a setting (key = value), a [section] or a comment";
                return false;
            }
            line.key = trimmed(content.substr(0, equals));
            line.value = trimmed(content.substr(equals + 1));
        }
        // Blank and comment lines carry a section too, so set can find where each section ends; a
        // section header carries its own new name.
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
    // reported_ stores the name as the caller spelled it, so a different letter case of the same
    // key can be reported a second time.
    if (!reported_.insert(name).second) return;
    const auto given = value(section, key);
    say((path_.empty() ? std::string("settings") : path_) + ": " + name + " = \"" + given.value_or("") + "\" " + why);
}

void Settings::set(std::string_view section, std::string_view key, const std::string& value) {
    // A value is one line.
    const std::string clean = trimmed(value.substr(0, value.find_first_of("\r\n")));
    const std::string written = std::string(key) + (clean.empty() ? " =" : " = " + clean);
    // Only the last matching line changes, the one find returns. Its text is rebuilt from the key
    // as the file spells it, and an unchanged value leaves changed_ untouched.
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
    // at ends just after the last non-blank line of the section. With the lines [dialog], quality
    // = best, a blank line and [audio], at is 2, so a new dialog key goes above the blank line.
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (!sameName(lines_[i].section, section)) continue;
        sectionThere = true;
        if (!trimmed(lines_[i].text).empty()) at = i + 1;
    }
    std::vector<Line> added;
    if (lines_.empty()) added.push_back({kHeader, "", "", ""});
    const std::string name(section);
    if (!sectionThere) {
        // A blank separator goes before a new section whenever something precedes it. It carries
        // the previous section, so later inserts into that section land above it.
        if (!added.empty() || (!lines_.empty() && !trimmed(lines_.back().text).empty()))
            added.push_back({"", lines_.empty() ? "" : lines_.back().section, "", ""});
        added.push_back({"[" + name + "]", name, "", ""});
    }
    if (const KnownSetting* k = known(section, key); k && k->comment())
        added.push_back({"# " + std::string(k->comment()), name, "", ""});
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
    // In-memory settings and unchanged files are never written, and known keys are only added when
    // something else changed.
    if (path_.empty() || !changed_) return true;
    for (const KnownSetting* k : knownSettings())
        if (!find(k->section().name, k->key())) set(k->section().name, k->key(), k->fallbackText());

    std::u16string wide;
    const size_t slash = path_.rfind('/');
    // The path must contain a '/'; the folder part is everything up to and including the last
    // slash.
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
    // Both flags are cleared only after a successful write, so a failed save is attempted again by
    // the next call.
    changed_ = damaged_ = false;
    return true;
}

namespace {
struct UserSettings {
    Settings settings;
    // Distinguishes never read from read but empty, so a missing file is not looked for on every
    // call.
    bool loaded = false;
};
UserSettings g_user;
// The record's reset returns the store to unloaded, so the next fallback call reads the file
// again.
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
