// libFuzzer entry for the resource archive: member names (UTF-16) are accepted or refused,
// and unpacking any cabinet writes only below its destination folder, never anything else.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "resmount/mount_steps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int baseFd = ::open(fuzzsupport::workFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::u16string name(size / 2, u'\0');
    for (size_t i = 0; i < name.size(); ++i) name[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    (void)resmount::checkMemberName(name);

    const int archive = ::memfd_create("archive", MFD_CLOEXEC);
    if (archive < 0) return 0;
    for (size_t at = 0; at < size;) {
        ssize_t n = ::write(archive, data + at, size - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
    }
    (void)resmount::unpackArchive(baseFd, archive, "out/");
    ::close(archive);
    // Nothing may have been written beside the destination.
    for (const auto& entry : std::filesystem::directory_iterator(fuzzsupport::workFolder())) {
        if (entry.path().filename() != "out") __builtin_trap();
    }
    std::error_code ec;
    std::filesystem::remove_all(fuzzsupport::workFolder() + "/out", ec);
    return 0;
}
