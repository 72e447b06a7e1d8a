// The settings file's rules below the game: typed values and what is said about bad ones, where
// new keys go, the keys a rewrite adds, and a file that cannot be stored.
#include <sys/stat.h>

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

}  // namespace
