// The two platform error-message tables.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "render/error_texts.h"

namespace {

// Checks the two error-text lookups: directDrawErrorText maps 32-bit codes to texts beginning
// "DirectDraw:", and directSetupErrorText maps small negative codes to texts beginning
// "DirectSetup: ". dd builds display codes by adding an offset to a fixed base, so the tests can
// list codes by offset. Zero gives null from both lookups. Unlisted codes get one shared fallback
// text per table, which the tests fetch once and compare other results against.
uint32_t dd(uint32_t n) { return 0x88760000u + n; }

TEST(ErrorTexts, TellingRowsOfTheDisplayTable) {
    const struct {
        uint32_t code;
        const char* text;
    } rows[] = {
        {0x88760028u, "DirectDraw:当前不受支持"},
        {0x88760091u, "DirectDraw:指定的像素格式无效"},
        {0x887600CDu, "DirectDraw:裁剪列表不可用"},
        {0x887600F0u, "DirectDraw: GDI不存在"},
        {0x8876017Eu, "DirectDraw: 硬件不支持裁剪覆盖"},
    };
    for (const auto& row : rows) {
        // The lookup takes a signed code, so each unsigned literal is cast; codes at or above
        // 0x80000000 arrive as negative ints.
        const char* text = directDrawErrorText(static_cast<int32_t>(row.code));
        ASSERT_NE(text, nullptr) << std::hex << row.code;
        EXPECT_STREQ(text, row.text) << std::hex << row.code;
    }
    // Rows described by their meaning.
    const struct {
        uint32_t code;
        const char* words;
    } meanings[] = {
        {0x88760078u, "显示模式"},    {0x887600AAu, "三维"},         {0x887600E1u, "独占模式"},
        {0x8876017Cu, "显示内存不足"}, {0x887601C2u, "必须恢复表面"}, {0x88760231u, "不是有效的驱动程序标识符"},
        {0x88760233u, "不支持硬件"},
    };
    for (const auto& m : meanings) {
        std::string text = directDrawErrorText(static_cast<int32_t>(m.code));
        EXPECT_NE(text.find(m.words), std::string::npos) << std::hex << m.code << " " << text;
    }
}

TEST(ErrorTexts, EveryDisplayCodeHasItsOwnText) {
    // Five codes outside the base range, 62 listed offsets and the 33 offsets 560..592 give 100
    // distinct codes, which is what the size check asserts.
    std::set<uint32_t> codes = {0x80004001u, 0x80004005u, 0x800401F0u, 0x8007000Eu, 0x80070057u};
    for (uint32_t n : {5, 10, 20, 40, 55, 90, 95, 100, 110, 120, 130, 145, 150, 160, 170, 180, 205,
                       210, 212, 215, 220, 222, 225, 230, 240, 250, 255, 260, 280, 290, 310, 316,
                       317, 320, 330, 335, 340, 350, 360, 380, 382, 384, 387, 400, 410, 420, 430,
                       435, 440, 450, 460, 470, 480, 490, 510, 520, 537, 540, 620, 640, 660, 680}) {
        codes.insert(dd(n));
    }
    for (uint32_t n = 560; n <= 592; ++n) codes.insert(dd(n));
    ASSERT_EQ(codes.size(), 100u);
    // The table must hold exactly the codes built here, no more.
    EXPECT_EQ(directDrawErrorCount(), 100);
    // Offset 1 is not in the set, so it yields the fallback text.
    const std::string fallback = directDrawErrorText(static_cast<int32_t>(dd(1)));
    std::set<std::string> texts;
    for (uint32_t code : codes) {
        const char* text = directDrawErrorText(static_cast<int32_t>(code));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text).rfind("DirectDraw:", 0), 0u) << std::hex << code;
        // The pointer is compared with a std::string, so this compares contents, not addresses.
        EXPECT_NE(text, fallback) << std::hex << code;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), 100u);  // no two codes share a text
}

TEST(ErrorTexts, ZeroAndUnknownCodes) {
    // Zero is not treated as an unknown code: both lookups return null for it.
    EXPECT_EQ(directDrawErrorText(0), nullptr);
    EXPECT_EQ(directSetupErrorText(0), nullptr);
    // The installer lookup also returns null for 1, while 2 gets the fallback (see below).
    EXPECT_EQ(directSetupErrorText(1), nullptr);
    std::string ddFallback = directDrawErrorText(12345);
    EXPECT_EQ(ddFallback.rfind("DirectDraw:", 0), 0u);
    // Offset 600 lies in the gap between 592 and 620, so it must get the same fallback as 12345.
    EXPECT_EQ(std::string(directDrawErrorText(static_cast<int32_t>(dd(600)))), ddFallback);
    std::string setupFallback = directSetupErrorText(-10);
    EXPECT_EQ(setupFallback.rfind("DirectSetup: ", 0), 0u);
    // The fallback is the same text for -10 and for -99.
    EXPECT_EQ(std::string(directSetupErrorText(-99)), setupFallback);
    EXPECT_EQ(std::string(directSetupErrorText(2)), setupFallback);
}

TEST(ErrorTexts, InstallerTable) {
    EXPECT_STREQ(directSetupErrorText(-1), "DirectSetup: DirectX不支持此版本的Windows");
    EXPECT_STREQ(directSetupErrorText(-2), "DirectSetup: 无法找到所需的源文件之一");
    EXPECT_STREQ(directSetupErrorText(-7), "DirectSetup: 无法找到所需的 .inf 文件");
    const struct {
        int32_t code;
        const char* words;
    } meanings[] = {{-3, "大小"}, {-4, "日期和时间"}, {-5, "版本"}, {-6, "磁盘空间不足"},
                    {-8, "工作文件夹"}, {-9, "内部错误"}, {-11, "操作系统版本"}, {-12, "取消"},
                    {-13, "DirectX 3"}};
    // Code -10 yields the installer fallback (as the previous test shows), so each listed meaning
    // must differ from it.
    const std::string fallback = directSetupErrorText(-10);
    for (const auto& m : meanings) {
        std::string text = directSetupErrorText(m.code);
        EXPECT_NE(text.find(m.words), std::string::npos) << m.code << " " << text;
        EXPECT_NE(text, fallback) << m.code;
    }
}

}  // namespace
