#include "platform/process_state.h"

#include <vector>

namespace platform {

namespace {
// Filled while static objects are made, before main; a function's static so it exists
// before the first registration whatever the order of the files.
std::vector<void (*)()>& resets() {
    static std::vector<void (*)()> list;
    return list;
}
}  // namespace

ProcessRecord::ProcessRecord(void (*reset)()) { resets().push_back(reset); }

void resetProcessState() {
    for (auto reset : resets()) reset();
}

}  // namespace platform
