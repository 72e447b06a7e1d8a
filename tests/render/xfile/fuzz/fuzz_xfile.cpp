// libFuzzer entry for the `.x` scanner: any bytes must load, stay inside the buffer and end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/xfile.h"

// The reader alone, without the game's message box: a full name table is told to nobody.
namespace {
class Unheard final : public NameTableFullHandler {
public:
    void nameTableFull() override {}
};
}  // namespace

template <>
NameTableFullHandler& platform::Service<NameTableFullHandler>::fallback() {
    static Unheard unheard;
    return unheard;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static rm::Engine engine;
    static auto scene = engine.CreateFrame(nullptr);
    std::vector<char> buffer(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    XLoadResult result = loadXBuffer(engine, std::move(buffer), scene.get());
    if (result.rootFrame) {
        // Exercise what the game does next with a model: name lookups and animation.
        if (result.animationSet) result.animationSet->SetTime(3.0f);
        scene->DeleteChild(result.rootFrame.get());
    }
    return 0;
}
