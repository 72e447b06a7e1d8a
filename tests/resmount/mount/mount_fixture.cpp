/*
 * Test helpers for hashing, whole-file reads and writes, and ASCII conversion between std::string
 * and std::u16string; real cabinets are built by running an external gcab command, and the mount
 * entry points come from a shared library that is loaded only once. ProgramFolder owns a temporary
 * folder that is removed on destruction. putArchive writes the archive under a fixed name and
 * returns its SHA-256, which mount then passes to the library together with the folder.
 * resourceFolder derives the expected output path from that same digest, and listing snapshots the
 * folder for comparison.
 */
#include "resmount/mount/mount_fixture.h"

#include <openssl/sha.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

// Hashes the bytes with OpenSSL's one-shot SHA256 straight into the Digest's storage.
Digest sha256Of(const std::string& bytes) {
    Digest digest;
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
    return digest;
}

// If the file cannot be opened, nothing is inserted and the result is empty.
std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeWhole(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each byte becomes one code unit and narrow keeps only each unit's low byte, so only ASCII
// round-trips.
std::u16string widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += static_cast<char>(c);
    return out;
}

namespace {
// mkdtemp rewrites the trailing XXXXXX in place, hence the mutable NUL-terminated copy; on failure
// it throws instead of returning a path.
fs::path makeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "velmor-mount-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp");
    return fs::path(buffer.data());
}
}  // namespace

// Files are staged under their own names in a fresh folder, gcab runs from there with -c (plus -z
// when compress is set), and out.cab is read back. A non-zero exit yields an empty string, and the
// stage is removed either way with errors ignored.
std::string gcabArchive(const std::map<std::string, std::string>& files, bool compress) {
    fs::path stage = makeTempFolder();
    std::string command = "cd '" + stage.string() + "' && " VELMOR_GCAB " -c " + (compress ? "-z " : "") + "out.cab";
    for (const auto& [name, content] : files) {
        fs::create_directories((stage / name).parent_path());
        writeWhole(stage / name, content);
        command += " '" + name + "'";
    }
    command += " >/dev/null";
    std::string cab;
    if (std::system(command.c_str()) == 0) cab = readWhole(stage / "out.cab");
    std::error_code error;
    fs::remove_all(stage, error);
    return cab;
}

namespace {
// The static initializer runs dlopen once; a failed load stays null for every later call.
void* resourceLibrary() {
    static void* library = ::dlopen(VELMOR_RES_PATH, RTLD_NOW | RTLD_LOCAL);
    return library;
}
}  // namespace

VelmorMountResourcesFunction* loadMount() {
    void* library = resourceLibrary();
    if (!library) return nullptr;
    return reinterpret_cast<VelmorMountResourcesFunction*>(::dlsym(library, "VelmorMountResourcesW"));
}

VelmorMountResourcesFromFunction* loadMountFrom() {
    void* library = resourceLibrary();
    if (!library) return nullptr;
    return reinterpret_cast<VelmorMountResourcesFromFunction*>(::dlsym(library, "VelmorMountResourcesFromW"));
}

ProgramFolder::ProgramFolder() : path_(makeTempFolder()) {}

// The error_code overload keeps a cleanup failure from throwing out of the destructor.
ProgramFolder::~ProgramFolder() {
    std::error_code error;
    fs::remove_all(path_, error);
}

Digest ProgramFolder::putArchive(const std::string& bytes) {
    writeWhole(path_ / "VELMOR-RES.CAB", bytes);
    return sha256Of(bytes);
}

// Returns -1 when the entry point cannot be loaded. The buffer is filled with '#' and has at least
// one element even when capacity is zero or negative, while capacity itself is passed unchanged.
// out is set only for positive results, reading up to the first NUL.
int ProgramFolder::mount(const Digest& digest, std::u16string* out, int capacity) const {
    auto* function = loadMount();
    if (!function) return -1;
    std::vector<char16_t> buffer(static_cast<size_t>(capacity > 0 ? capacity : 1), u'#');
    std::u16string folder = base();
    int result = function(folder.c_str(), digest.data(), buffer.data(), capacity);
    if (out && result > 0) *out = std::u16string(buffer.data());
    return result;
}

// Uses the first 16 digest bytes as 32 lower-case hex digits, so a byte 0xA7 contributes "a7".
fs::path ProgramFolder::resourceFolder(const Digest& digest) const {
    static const char kHex[] = "0123456789abcdef";
    std::string name = "Resources-";
    for (int i = 0; i < 16; ++i) {
        name += kHex[digest[i] >> 4];
        name += kHex[digest[i] & 15];
    }
    return path_ / "VELMOR-ZH" / name;
}

// Keys are paths relative to the folder; directories and other non-regular entries are recorded
// with size -1.
std::map<std::string, long long> ProgramFolder::listing() const {
    std::map<std::string, long long> entries;
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
        entries[fs::relative(entry.path(), path_).string()] =
            entry.is_regular_file() ? static_cast<long long>(entry.file_size()) : -1;
    }
    return entries;
}
