// What the pieces of platform/files share among themselves.
#pragma once

#include <string>

#include "platform/files/files.h"

namespace platform::files::detail {

// Set this thread's error; false, for `return fail(...)`.
bool fail(FileError error);
// The error from errno.
bool failErrno();
// Clears this thread's error.
void succeed();
// Equal when compared without regard to ASCII case.
bool sameIgnoringCase(const std::u16string& a, const std::u16string& b);

}  // namespace platform::files::detail
