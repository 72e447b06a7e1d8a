// Which member names the mount lets through.
#include <gtest/gtest.h>

#include "resmount/mount_steps.h"

namespace {
struct NameCase {
    const char16_t* name;
    bool accepted;
};

class MemberName : public ::testing::TestWithParam<NameCase> {};

TEST_P(MemberName, IsAcceptedOnlyWhenItStaysBelowAKnownRoot) {
    EXPECT_EQ(resmount::checkMemberName(GetParam().name), GetParam().accepted) << static_cast<int>(GetParam().name[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Names, MemberName,
    ::testing::Values(NameCase{u"GRP\\S000.bmp", true}, NameCase{u"SYS\\a", true}, NameCase{u"XXX\\car\\body.x", true},
                      NameCase{u"XXZ\\A-b_9.X", true}, NameCase{u"SYS\\v1.2\\x", true},
                      NameCase{u"SYS\\", false},            // nothing after the root
                      NameCase{u"SYS", false},
                      NameCase{u"grp\\a", false},           // lower-case root
                      NameCase{u"PCM\\a", false},           // a root not packed
                      NameCase{u"GRPX\\a", false},
                      NameCase{u"\\GRP\\a", false},         // absolute
                      NameCase{u"/GRP/a", false},
                      NameCase{u"GRP/a", false},            // only backslashes separate
                      NameCase{u"GRP\\..\\a", false},       // parent reference
                      NameCase{u"GRP\\a\\..", false},
                      NameCase{u"GRP\\.a", false},          // leading dot
                      NameCase{u"GRP\\a.", false},          // trailing dot
                      NameCase{u"GRP\\a\\\\b", false},      // empty component
                      NameCase{u"GRP\\a\\", false},         // trailing backslash
                      NameCase{u"GRP\\a b", false},         // outside the alphabet
                      NameCase{u"GRP\\a:b", false},
                      NameCase{u"GRP\\\u00e9", false}));
}  // namespace
