/*
 * Tests the DirectX status text, the installer messages and the version query. A table of version
 * and revision pairs pins down the first status line, the start button, and whether the two lines
 * below carry the requirement message or stay blank.
 */
#include <gtest/gtest.h>

#include "audio/directx_check.h"

namespace {

// A blank status line of 34 ideographic spaces (U+3000); unused lines must equal it exactly.
const std::string kSpaces34 = [] {
    std::string s;
    for (int i = 0; i < 34; ++i) s += "\u3000";
    return s;
}();

TEST(DirectXCheckTest, StatusLinesAndStartButtonFollowTheVersion) {
    struct Case {
        const char* what;
        uint32_t version, revision;
        const char* line1;
        bool needsLines;
        int start;
    };
    // The "6.1" and "6.0" rows share a version and differ only in revision, so the revision alone
    // decides the start button between them.
    const Case cases[] = {
        {"6.1", 0x00040006, 0x000201B4, "DirectX6.1已安装。", false, 1},
        {"6.0", 0x00040006, 0x00020000, "DirectX6已安装。", true, 0},
        {"5", 0x00040005, 0, "已安装旧版本 DirectX5。", true, 0},
        {"7", 0x00040007, 0, "DirectX6.1已安装。", false, 1},
        {"8", 0x00040008, 0, "DirectX6.1以上版本已安装。", false, 1},
        {"9", 0x00040009, 0, "DirectX6.1以上版本已安装。", false, 1},
        {"none", 0x00030000, 0, "未安装DirectX6.1以上版本。", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirectXStatus s = directXStatus(true, c.version, c.revision);
        EXPECT_EQ(s.lines[0], c.line1);
        EXPECT_EQ(s.startButton, c.start);
        if (c.needsLines) {
            EXPECT_EQ(s.lines[1], "《岚屿NOVRA》需要DirectX6.1以上版本。");
            // When the requirement applies, the third line must hold text rather than the blank.
            EXPECT_NE(s.lines[2], kSpaces34);
        } else {
            EXPECT_EQ(s.lines[1], kSpaces34);
            EXPECT_EQ(s.lines[2], kSpaces34);
        }
    }
    // A failed query gives an empty first line and start button -1, which differs from the 0 of an
    // old version.
    DirectXStatus failed = directXStatus(false, 0, 0);
    EXPECT_EQ(failed.lines[0], "");
    EXPECT_EQ(failed.startButton, -1);
}

TEST(DirectXCheckTest, InstallerQuestionsNameTheVersion) {
    EXPECT_EQ(directXInstallQuestion(0x00040006, 0x000201B4), "相同版本 DirectX 6.1 已安装。");
    EXPECT_NE(directXInstallQuestion(0x00040006, 0).find("6.1"), std::string::npos);
    EXPECT_NE(directXInstallQuestion(0x00040006, 0).find("DirectX 6"), std::string::npos);
    EXPECT_NE(directXInstallQuestion(0x00040008, 0).find("DirectX ?"), std::string::npos);
    EXPECT_NE(directXInstallQuestion(0x00040009, 0).find("DirectX ?"), std::string::npos);
    EXPECT_NE(directXInstallQuestion(0x00040003, 0).find("DirectX 3"), std::string::npos);
    EXPECT_EQ(directXInstallResultMessage(-12, ""), "已中止安装。");
    EXPECT_EQ(directXInstallResultMessage(0, ""), "安装已正常完成。");
    // Any other result code appends the given detail after a blank line.
    EXPECT_NE(directXInstallResultMessage(-5, "E").find("\n\nE"), std::string::npos);
}

TEST(DirectXCheckTest, ThisPlatformReportsDirectX61) {
    uint32_t version = 0, revision = 0;
    ASSERT_TRUE(queryDirectXVersion(version, revision));
    // The query on this platform must report name index 8 and an enabled start button.
    EXPECT_EQ(directXNameIndex(version, revision), 8);
    EXPECT_EQ(directXStatus(true, version, revision).startButton, 1);
    EXPECT_STREQ(directXDialogName(directXNameIndex(0x00040009, 0)), "DirectX ?");
    // Both the name index of a later version and an index outside the table give the placeholder
    // name.
    EXPECT_STREQ(directXDialogName(99), "DirectX ?");
}

}  // namespace
