// The resource mount on a 64 MiB archive made by gcab: verifying an archive already
// unpacked (every start) and the first unpack, next to sha256sum and gcab -x on the same
// file. Best of several runs each, with the file in the page cache.
//   bench_mount [megabytes]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "resmount/velmor_res.h"

namespace fs = std::filesystem;

namespace {

// Returns the shortest of `runs` timings in seconds. `prepare` runs before each start, outside the
// timed span, and a failing body ends the program with status 1, so no figure comes from a broken
// run.
double bestOf(int runs, const std::function<void()>& prepare, const std::function<bool()>& body) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        prepare();
        auto start = std::chrono::steady_clock::now();
        if (!body()) {
            std::fprintf(stderr, "bench_mount: a run failed\n");
            std::exit(1);
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Succeeds only when the shell command exits with status 0.
bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Collects everything the command writes to standard output, and returns an empty string if the
// pipe cannot be opened.
std::string capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), pipe)) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 64;
    fs::path work = fs::temp_directory_path() / ("velmor-bench-mount-" + std::to_string(::getpid()));
    fs::path stage = work / "stage";
    fs::path program = work / "program";
    fs::create_directories(stage / "GRP");
    fs::create_directories(stage / "SYS");
    fs::create_directories(program);

    // Pictures and data of mixed compressibility, 1 MiB each, until the archive is the size
    // asked for.
    std::mt19937 random(7);
    std::vector<std::string> members;
    const size_t fileSize = 1 << 20;
    for (int i = 0; i < megabytes; ++i) {
        std::string data(fileSize, '\0');
        for (size_t k = 0; k < fileSize; ++k) {
            // In each 4096-byte stretch the first 4064 bytes are random and the last 32 repeat
            // 'a'..'g', so each member compresses only slightly.
            data[k] = (k % 4096) < 4064 ? static_cast<char>(random()) : static_cast<char>('a' + k % 7);
        }
        // Odd indices go to GRP and even ones to SYS, numbered from 1000; for example, i = 3 gives
        // GRP/S1003.bin.
        std::string name = (i % 2 ? "GRP/S" : "SYS/d") + std::to_string(1000 + i) + ".bin";
        std::ofstream(stage / name, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
        members.push_back(name);
    }
    fs::path cab = program / "VELMOR-RES.CAB";
    // Packing from inside the stage folder stores members under relative paths such as
    // SYS/d1000.bin, and -z compresses them.
    std::string pack = "cd '" + stage.string() + "' && gcab -c -z '" + cab.string() + "'";
    for (const auto& member : members) pack += " " + member;
    if (!run(pack)) {
        std::fprintf(stderr, "bench_mount: gcab could not pack\n");
        return 1;
    }
    fs::remove_all(stage);

    const std::string sha = "sha256sum '" + cab.string() + "' >/dev/null";
    std::string hex = capture("sha256sum '" + cab.string() + "'");
    unsigned char digest[32];
    // sha256sum prints the digest as 64 hex digits first, and these are turned two at a time into
    // the 32 raw bytes passed to the mount.
    for (int i = 0; i < 32; ++i) digest[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));

    const std::string base = program.string() + "/";
    // Each char becomes one char16_t, which reproduces the path for ASCII characters.
    const std::u16string base16(base.begin(), base.end());
    char16_t out[768];
    auto mount = [&] { return VelmorMountResourcesW(base16.c_str(), digest, out, 768) > 0; };
    auto clearUnpacked = [&] { fs::remove_all(program / "VELMOR-ZH"); };
    fs::path extracted = work / "gcab-x";
    auto clearExtracted = [&] {
        fs::remove_all(extracted);
        fs::create_directories(extracted);
    };
    const std::string gcabExtract = "gcab -x -C '" + extracted.string() + "' '" + cab.string() + "' >/dev/null";
    auto nothing = [] {};

    const int runs = 5;
    // One untimed pass loads the archive into the page cache, so every later run reads from
    // memory.
    run(sha);  // into the page cache
    double shaTime = bestOf(runs, nothing, [&] { return run(sha); });
    clearUnpacked();
    // One mount before timing means the verify-only runs find the archive already unpacked.
    mount();
    double verifyTime = bestOf(runs, nothing, mount);
    double gcabTime = bestOf(runs, clearExtracted, [&] { return run(gcabExtract); });
    // Removing the unpacked folder before each run makes every timed mount a first unpack.
    double unpackTime = bestOf(runs, clearUnpacked, mount);
    const double archiveMiB = static_cast<double>(fs::file_size(cab)) / 1048576.0;
    fs::remove_all(work);

    std::printf("archive: %.1f MiB, %d members\n", archiveMiB, megabytes);
    std::printf("sha256sum          %8.1f ms\n", shaTime * 1e3);
    std::printf("mount, verify only %8.1f ms  (%.2fx sha256sum, goal 1.1x)\n", verifyTime * 1e3, verifyTime / shaTime);
    std::printf("gcab -x            %8.1f ms\n", gcabTime * 1e3);
    std::printf("mount, first unpack%8.1f ms  (%.2fx gcab -x, goal 1.2x)\n", unpackTime * 1e3, unpackTime / gcabTime);
    return 0;
}
