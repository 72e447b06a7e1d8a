// libFuzzer entry for scenario scripts: any bytes, with any name type, are split into
// blocks and display lines, and every line converts from code page 932 without a scan
// leaving its buffer.
#include <cstring>
#include <string>
#include <vector>

#include "l10n/text_bridge.h"
#include "story/script_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int nameType = size ? data[0] % 8 : 0;
    LoadedScript script = expandScript(reinterpret_cast<const char*>(data), size, nameType);
    const char* end = script.end();
    static std::vector<ScriptLine> lines(kMaxScriptLines);
    std::u16string wide;
    for (const char* p = script.begin(); p + 1 < end; ++p) {
        if (p[0] != '#' || (p[1] != 'T' && p[1] != 't')) continue;
        const char* block = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        block = block ? block + 1 : end;
        const int count = buildLineTable(block, end, lines.data(), kMaxScriptLines);
        for (int i = 0; i < count; ++i) {
            if (lines[i].text && lines[i].length > 0) toWideText(lines[i].text, lines[i].length, wide);
        }
    }
    return 0;
}
