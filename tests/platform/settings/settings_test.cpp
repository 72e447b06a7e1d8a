// The settings file's rules below the game: typed values and what is said about bad ones, where
// new keys go, the keys a rewrite adds, a file that cannot be stored, a file that is a link,
// and a file that cannot be read or is damaged.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/settings/settings.h"
#include "support/temp_folder.h"

namespace {

size_t linesIn(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

platform::Settings fromText(const TempFolder& folder, const std::string& text) {
    writeFileBytes(folder.file("settings.ini"), text);
    return platform::Settings::load(folder.file("settings.ini"));
}

// Sections of the tests' own, after every section of the program in a new file.
const platform::SettingsSection kA{"a", 100}, kB{"b", 101};

TEST(SettingsValues, TypedValuesTakeTheDefaultForWhatCannotBeUsedAndSayItOnce) {
    TempFolder folder;
    const platform::Setting<int> integer{kA, "N", 7, platform::wholeNumber(-5, 500)};
    const platform::Setting<bool> flag{kA, "n", true, platform::yesOrNo()};
    const platform::Setting<int> choice{kA, "n", 0, platform::oneOf({"small", "large"})};
    const struct Case {
        const char* value;
        int integer;  // read as a number from -5 to 500, default 7
        int flag;     // 1 yes, 0 no, -1 the default (yes) after a message
        int choice;   // among small, large; default 0
    } cases[] = {
        {"42", 42, -1, 0}, {"-5", -5, -1, 0}, {"501", 7, -1, 0}, {"4x", 7, -1, 0},
        {"99999999999", 7, -1, 0}, {"-", 7, -1, 0}, {"yes", 7, 1, 0}, {"Off", 7, 0, 0},
        {"0", 0, 0, 0}, {"LARGE", 7, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        platform::Settings s = fromText(folder, std::string("[a]\nn = ") + c.value + "\n");
        testing::internal::CaptureStderr();
        size_t expectedLines = 0;
        for (int twice = 0; twice < 2; ++twice) EXPECT_EQ(integer.read(s), c.integer);
        expectedLines += c.integer == 7 ? 1 : 0;
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(linesIn(said), expectedLines) << said;

        s = fromText(folder, std::string("[a]\nn = ") + c.value + "\n");
        testing::internal::CaptureStderr();
        EXPECT_EQ(flag.read(s), c.flag != 0);
        said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(linesIn(said), c.flag < 0 ? 1u : 0u) << said;

        s = fromText(folder, std::string("[a]\nn = ") + c.value + "\n");
        testing::internal::CaptureStderr();
        EXPECT_EQ(choice.read(s), c.choice);
        said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(linesIn(said), c.choice == 1 ? 0u : 1u) << said;
    }
}

TEST(SettingsValues, MissingAndEmptyValuesAreTheDefaultWithoutAWord) {
    TempFolder folder;
    const platform::Setting<int> empty{kA, "empty", 3, platform::wholeNumber(0, 9)};
    const platform::Setting<int> missing{kA, "missing", 4, platform::wholeNumber(0, 9)};
    const platform::Setting<bool> missingFlag{kB, "missing", false, platform::yesOrNo()};
    const platform::Setting<std::optional<int>> none{kA, "empty", std::nullopt,
                                                     platform::wholeNumberOrNone(0, 9)};
    platform::Settings s = fromText(folder, "[a]\nempty =\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(empty.read(s), 3);
    EXPECT_EQ(missing.read(s), 4);
    EXPECT_FALSE(missingFlag.read(s));
    EXPECT_EQ(none.read(s), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Written as the file has them: an empty value is there, a missing one is not.
    EXPECT_EQ(empty.written(s), "");
    EXPECT_EQ(missing.written(s), std::nullopt);
}

// Values go into the file as they are read back; a value the form cannot write is empty.
TEST(SettingsValues, WrittenValuesReadBack) {
    const platform::Setting<int> number{kA, "number", 1, platform::wholeNumber(-9, 9)};
    const platform::Setting<std::optional<int>> place{kA, "place", std::nullopt,
                                                      platform::wholeNumberOrNone(-9, 9)};
    const platform::Setting<bool> flag{kA, "flag", true, platform::yesOrNo()};
    const platform::Setting<int> word{kA, "word", 0, platform::oneOf({"small", "large"})};
    platform::Settings s;
    number.write(s, -9);
    place.write(s, 4);
    flag.write(s, false);
    word.write(s, 1);
    EXPECT_EQ(s.text(),
              "# Velmor's settings, read at every start (velmor(6)); lines the game does not know "
              "are kept.\n"
              "\n[a]\nnumber = -9\nplace = 4\nflag = no\nword = large\n");
    EXPECT_EQ(number.read(s), -9);
    EXPECT_EQ(place.read(s), 4);
    EXPECT_FALSE(flag.read(s));
    EXPECT_EQ(word.read(s), 1);
    place.write(s, std::nullopt);
    word.write(s, 7);
    EXPECT_EQ(place.written(s), "");
    EXPECT_EQ(word.written(s), "");
}

TEST(SettingsFile, NewKeysGoIntoTheirSectionAndTheFolderIsMadeForItsOwner) {
    TempFolder home;
    // Known keys of two sections declared in the order the file does not show them: a new file
    // has its sections by their place, each section's keys in the order they were declared.
    const platform::SettingsSection later{"later", 201}, sooner{"sooner", 200};
    const platform::Setting<std::string> laterKey{later, "one", "1", platform::anyText()};
    const platform::Setting<std::string> emptyKey{sooner, "empty", "", platform::anyText(),
                                                  "Says what empty is."};
    const platform::Setting<std::string> soonerKey{sooner, "two", "2", platform::anyText()};
    const std::string path = home.file("config/velmor/settings.ini");
    platform::Settings s = platform::Settings::load(path);
    EXPECT_TRUE(s.save());  // nothing changed: nothing written
    EXPECT_FALSE(std::filesystem::exists(path));
    s.set("window", "x", "10");
    s.set("dialog", "quality", "best");
    s.set("window", "y", "20");
    ASSERT_TRUE(s.save());
    struct stat info {};
    ASSERT_EQ(::stat(home.file("config/velmor").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const std::string text = readFileBytes(path);
    EXPECT_EQ(text.rfind("# ", 0), 0u) << "a new file says what it is first";
    EXPECT_NE(text.find("\n# Says what empty is.\nempty =\ntwo = 2\n\n[later]\none = 1\n"),
              std::string::npos)
        << "an empty value has no space after it\n"
        << text;
    const size_t window = text.find("[window]\n"), dialog = text.find("[dialog]\n");
    ASSERT_NE(window, std::string::npos);
    ASSERT_NE(dialog, std::string::npos);
    // y went in beside x, in the section made first; every known key is there to be edited.
    EXPECT_LT(text.find("x = 10\n"), text.find("y = 20\n"));
    EXPECT_LT(text.find("y = 20\n"), dialog) << text;
    EXPECT_NE(text.find("quality = best\n"), std::string::npos);
    for (const platform::KnownSetting* k : platform::knownSettings())
        EXPECT_NE(text.find(std::string(k->key()) + " ="), std::string::npos) << k->key();
    // Read again, the values are the same.
    platform::Settings again = platform::Settings::load(path);
    EXPECT_EQ(again.value("WINDOW", "Y"), "20");
    EXPECT_EQ(again.text(), text);
}

TEST(SettingsFile, AFileThatCannotBeStoredIsSaidAndLeftAlone) {
    TempFolder home;
    writeFileBytes(home.file("velmor"), "a file where the folder should be");
    platform::Settings s = platform::Settings::load(home.file("velmor/settings.ini"));
    s.set("dialog", "cache", "no");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.save());
    EXPECT_EQ(linesIn(testing::internal::GetCapturedStderr()), 1u);
    EXPECT_EQ(readFileBytes(home.file("velmor")), "a file where the folder should be");
}

// A settings.ini that is a symbolic link, as dotfile managers make them: written where it
// leads when that is the player's own file, the link kept; never through a link to anything
// else.
TEST(SettingsFile, ALinkIsWrittenWhereItLeadsWhenThatIsThePlayersOwnFile) {
    const uid_t nobody = 65534;
    const struct Case {
        const char* name;
        const char* link;    // what settings.ini leads to, relative to its folder
        bool targetThere;    // the file it leads to exists
        bool othersFile;     // ... and belongs to another user
        bool stored;
    } cases[] = {
        {"a relative link to the player's file", "../dotfiles/settings.ini", true, false, true},
        {"a link to a link to it", "settings-link", true, false, true},
        {"a link to a file not made yet", "../dotfiles/settings.ini", false, false, true},
        {"a link to another user's file", "../dotfiles/settings.ini", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder home;
        std::filesystem::create_directories(home.file("config"));
        std::filesystem::create_directories(home.file("dotfiles"));
        const std::string target = home.file("dotfiles/settings.ini");
        const std::string old = "# kept by a dotfile manager\n[dialog]\nquality = fast\n";
        if (c.targetThere) writeFileBytes(target, old);
        if (c.othersFile) {
            if (::geteuid() != 0) continue;  // only root can give a file away
            ASSERT_EQ(::chown(target.c_str(), nobody, nobody), 0);
        }
        if (std::string(c.link) == "settings-link")
            std::filesystem::create_symlink("../dotfiles/settings.ini", home.file("config/settings-link"));
        const std::string path = home.file("config/settings.ini");
        std::filesystem::create_symlink(c.link, path);

        platform::Settings s = platform::Settings::load(path);
        EXPECT_EQ(s.value("dialog", "quality").value_or("none"), c.targetThere ? "fast" : "none");
        s.set("dialog", "quality", "best");
        testing::internal::CaptureStderr();
        EXPECT_EQ(s.save(), c.stored);
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(std::filesystem::is_symlink(path)) << "the link stays a link";
        EXPECT_EQ(std::filesystem::read_symlink(path), c.link);
        const std::string text = readFileBytes(target);
        if (c.stored) {
            EXPECT_EQ(said, "");
            EXPECT_NE(text.find("quality = best\n"), std::string::npos) << text;
            EXPECT_EQ(text.rfind(c.targetThere ? "# kept by a dotfile manager\n" : "# ", 0), 0u) << text;
        } else {
            EXPECT_EQ(text, old) << "another user's file is never written";
            EXPECT_EQ(said, "velmor: cannot store the settings in " + path + " (it leads to " + home.path() +
                                "config/../dotfiles/settings.ini: not allowed)\n");
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.file("dotfiles")),
                                std::filesystem::directory_iterator()),
                  c.targetThere || c.stored ? 1 : 0)
            << "nothing beside the file it leads to";
    }
}

// Runs `body` in a child process as the user nobody when this is root (who reads any file
// whatever its mode); true when it exited with 0.
template <typename Body>
bool asOrdinaryUser(Body body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file that cannot be read, or is no settings file, is the player's all the same: it is kept
// as it was under settings.ini.bad before the defaults take its place.
TEST(SettingsFile, AFileThatCannotBeReadOrIsDamagedIsKeptAsBad) {
    const struct Case {
        const char* name;
        std::string text;
        mode_t mode;
    } cases[] = {
        {"unreadable", "[keys]\nbutton1 = Space\n", 0000},
        {"damaged", std::string("[keys]\nbutton1 = Space\n\x01\x02 not text\n"), 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder home;
        ::chmod(home.path().c_str(), 0755);
        const std::string folder = home.file("velmor/"), path = folder + "settings.ini";
        std::filesystem::create_directories(folder);
        writeFileBytes(path, c.text);
        ::chmod(path.c_str(), c.mode);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        }
        EXPECT_TRUE(asOrdinaryUser([&] {
            testing::internal::CaptureStderr();
            platform::Settings s = platform::Settings::load(path);
            const bool defaults = !s.value("keys", "button1").has_value();
            s.set("dialog", "quality", "best");
            const bool saved = s.save();
            const std::string said = testing::internal::GetCapturedStderr();
            return defaults && saved && linesIn(said) == 1;
        })) << "read as no settings with one line on stderr, then stored";
        EXPECT_EQ(readFileBytes(path + ".bad"), c.text) << "kept byte for byte";
        struct stat info {};
        ASSERT_EQ(::stat((path + ".bad").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.mode);
        EXPECT_NE(readFileBytes(path).find("quality = best\n"), std::string::npos);
    }
}

}  // namespace
