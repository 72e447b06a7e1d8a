// The settings file's rules below the game: typed values and what is said about bad ones, where
// new keys go, and a file that cannot be stored.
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

TEST(SettingsValues, TypedValuesTakeTheDefaultForWhatCannotBeUsedAndSayItOnce) {
    TempFolder folder;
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
        for (int twice = 0; twice < 2; ++twice) EXPECT_EQ(s.integer("A", "N", 7, -5, 500), c.integer);
        expectedLines += c.integer == 7 ? 1 : 0;
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(linesIn(said), expectedLines) << said;

        s = fromText(folder, std::string("[a]\nn = ") + c.value + "\n");
        testing::internal::CaptureStderr();
        EXPECT_EQ(s.flag("a", "n", true), c.flag != 0);
        said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(linesIn(said), c.flag < 0 ? 1u : 0u) << said;

        s = fromText(folder, std::string("[a]\nn = ") + c.value + "\n");
        testing::internal::CaptureStderr();
        EXPECT_EQ(s.choice("a", "n", {"small", "large"}, 0), c.choice);
        said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(linesIn(said), c.choice == 1 ? 0u : 1u) << said;
    }
}

TEST(SettingsValues, MissingAndEmptyValuesAreTheDefaultWithoutAWord) {
    TempFolder folder;
    platform::Settings s = fromText(folder, "[a]\nempty =\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.integer("a", "empty", 3, 0, 9), 3);
    EXPECT_EQ(s.integer("a", "missing", 4, 0, 9), 4);
    EXPECT_FALSE(s.flag("b", "missing", false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(SettingsFile, NewKeysGoIntoTheirSectionAndTheFolderIsMadeForItsOwner) {
    TempFolder home;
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
    EXPECT_NE(text.find("\nbutton3 =\n"), std::string::npos) << "an empty value has no space after it";
    const size_t window = text.find("[window]\n"), dialog = text.find("[dialog]\n");
    ASSERT_NE(window, std::string::npos);
    ASSERT_NE(dialog, std::string::npos);
    // y went in beside x, in the section made first; every known key is there to be edited.
    EXPECT_LT(text.find("x = 10\n"), text.find("y = 20\n"));
    EXPECT_LT(text.find("y = 20\n"), dialog) << text;
    EXPECT_NE(text.find("quality = best\n"), std::string::npos);
    for (const platform::KnownSetting& k : platform::kKnownSettings)
        EXPECT_NE(text.find(std::string(k.key) + " ="), std::string::npos) << k.key;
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
