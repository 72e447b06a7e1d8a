/*
 * Checks the archive before anything is unpacked from it. It loads libcrypto at run time and
 * streams the whole file through SHA-256 in 1 MiB chunks, checking the "MSCF" signature on the
 * first chunk and keeping its first 36 bytes. Only when the digest matches does it read the file
 * count from that saved copy.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "resmount/mount_steps.h"
#include "resmount/unique_fd.h"

namespace resmount {

namespace {
// Every accepted file holds at least this many bytes, so the first chunk always fills `header`
// completely; the upper bound is 1 GiB.
constexpr off_t kMinimumSize = 36;
constexpr off_t kMaximumSize = 0x40000000;
constexpr size_t kChunk = 1 << 20;

// The few libcrypto entry points used, looked up when the archive is checked.
using MdCtxNew = void*();
using MdCtxFree = void(void*);
using Sha256 = const void*();
using DigestInit = int(void*, const void*, void*);
using DigestUpdate = int(void*, const void*, size_t);
using DigestFinal = int(void*, unsigned char*, unsigned int*);

bool readFully(int fd, unsigned char* buffer, size_t count, off_t offset) {
    while (count > 0) {
        ssize_t got = ::pread(fd, buffer, count, offset);
        // A read interrupted by a signal is retried; a zero read means the file ended early and
        // fails the check.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buffer += got;
        count -= static_cast<size_t>(got);
        offset += got;
    }
    return true;
}
}  // namespace

unsigned verifyArchive(int archiveFd, const unsigned char* digest) {
    struct stat info;
    if (::fstat(archiveFd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    if (info.st_size < kMinimumSize || info.st_size > kMaximumSize) return 0;
    const off_t size = info.st_size;

    LoadedLibrary crypto("libcrypto.so.3");
    MdCtxNew* ctxNew;
    MdCtxFree* ctxFree;
    Sha256* sha256;
    DigestInit* init;
    DigestUpdate* update;
    DigestFinal* final;
    if (!crypto.find("EVP_MD_CTX_new", ctxNew) || !crypto.find("EVP_MD_CTX_free", ctxFree) ||
        !crypto.find("EVP_sha256", sha256) || !crypto.find("EVP_DigestInit_ex", init) ||
        !crypto.find("EVP_DigestUpdate", update) || !crypto.find("EVP_DigestFinal_ex", final)) {
        return 0;
    }
    // Declared after `crypto`, so the context is freed through `ctxFree` while the library is
    // still loaded, on every return.
    std::unique_ptr<void, MdCtxFree*> context(ctxNew(), ctxFree);
    if (!context || init(context.get(), sha256(), nullptr) != 1) return 0;

    // Read rather than map: a file cut short while it is hashed must fail the check, not
    // bring the program down.
    ::posix_fadvise(archiveFd, 0, size, POSIX_FADV_SEQUENTIAL);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunk]);
    unsigned char header[kMinimumSize];
    for (off_t offset = 0; offset < size;) {
        // The last chunk takes only what is left: a 2.5 MiB file is read as 1 MiB, 1 MiB and 0.5
        // MiB.
        size_t count = static_cast<size_t>(std::min<off_t>(kChunk, size - offset));
        if (!readFully(archiveFd, buffer.get(), count, offset)) return 0;
        // The signature and header come from the first chunk only; that chunk is still hashed with
        // the others below.
        if (offset == 0) {
            if (std::memcmp(buffer.get(), "MSCF", 4) != 0) return 0;
            std::memcpy(header, buffer.get(), sizeof(header));
        }
        if (update(context.get(), buffer.get(), count) != 1) return 0;
        offset += static_cast<off_t>(count);
    }
    unsigned char actual[32];
    unsigned int length = 0;
    if (final(context.get(), actual, &length) != 1 || length != sizeof(actual)) return 0;
    if (std::memcmp(actual, digest, sizeof(actual)) != 0) return 0;
    // The count is the little-endian 16-bit value at bytes 28 and 29; a count of 0 looks the same
    // as a failure to the caller.
    return static_cast<unsigned>(header[28]) | (static_cast<unsigned>(header[29]) << 8);
}

}  // namespace resmount
