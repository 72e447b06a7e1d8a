#!/usr/bin/env python3
"""Checks the layering of the source tree, and of the game program when a build is named.

    scripts/check_layers.py [--build BUILD_DIR]

The game's folders form one stack, each using only those below it:

    shell > story > race > audio > render > core > l10n > platform

Fails (exit 1, one line per finding) on
  - an include that runs up the stack (race including story, core including render, ...);
  - platform/ or resmount/ including game code (resmount may use platform/encoding only);
  - a system library header included outside platform/ and resmount/ (the standard C++
    library is fine everywhere);
  - a test-host name outside platform/testhost, tests/ and tools/;
and with --build, on a game program that holds test-host code or links libpng (its link
line, its needed libraries, its symbols).
"""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

STACK = ["platform", "l10n", "core", "render", "audio", "race", "story", "shell"]
LEVEL = {name: i for i, name in enumerate(STACK)}

# Generated headers (build/generated) belong to the library that compiles them.
GENERATED = {
    "texts/story_texts.h": "core",
    "media/program_pictures.h": "render",
    "media/course_cameras.h": "race",
}

# Only the launcher's header use of the library's export is allowed across to resmount.
RESMOUNT_PUBLIC = {"resmount/velmor_res.h": {"l10n"}}

STD_HEADERS = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
cwctype deque exception execution expected filesystem format forward_list fstream functional
future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
map memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
version
""".split())
# Compiler intrinsics are not a library.
INTRINSICS = re.compile(r"^[a-z0-9]*intrin\.h$")

TEST_HOST_NAMES = re.compile(
    r"\b(TestHost|ScriptedInput|HeadlessWindowSystem|CapturedFrame|ProcessEnded|UnwindToTest|NoPopups"
    r"|NoDialogWindows|NoOpenGl)\b|platform/testhost/")
# Test machinery the game must not carry: the test host's classes, the virtual clock, the
# captured sound, the PNG writer.
PROGRAM_TEST_SYMBOLS = re.compile(
    r"\bplatform::(TestHost|ScriptedInput|HeadlessWindowSystem|VirtualClock|SoundCapture|writePng)\b|\bpng_")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".c")


def sources(folder):
    for dirpath, _, files in os.walk(os.path.join(ROOT, folder)):
        for name in sorted(files):
            if name.endswith(SOURCE_EXT):
                yield os.path.join(dirpath, name)


def rel(path):
    return os.path.relpath(path, ROOT)


def owner_of_include(target):
    if target in GENERATED:
        return GENERATED[target]
    top = target.split("/", 1)[0]
    return top if "/" in target else None


def check_sources(findings):
    for folder in STACK + ["resmount"]:
        for path in sources(folder):
            where = rel(path)
            in_testhost = where.startswith("platform/testhost/")
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
            for number, line in enumerate(lines, 1):
                at = f"{where}:{number}"
                m = INCLUDE.match(line)
                if m:
                    kind, target = m.groups()
                    if kind == "<":
                        if folder in ("platform", "resmount"):
                            continue
                        if target in STD_HEADERS or INTRINSICS.match(target):
                            continue
                        findings.append(f"{at}: system header <{target}> outside platform/ and resmount/")
                        continue
                    owner = owner_of_include(target)
                    if owner is None or owner == folder:
                        pass
                    elif folder in ("platform", "resmount") and owner not in LEVEL and owner != "resmount":
                        pass  # the headers of a library the platform builds on
                    elif folder == "resmount":
                        if not target.startswith("platform/encoding/"):
                            findings.append(f"{at}: resmount includes \"{target}\"")
                    elif target in RESMOUNT_PUBLIC:
                        if folder not in RESMOUNT_PUBLIC[target]:
                            findings.append(f"{at}: \"{target}\" is the launcher's alone")
                    elif owner not in LEVEL:
                        findings.append(f"{at}: \"{target}\" is not part of the game's stack")
                    elif LEVEL[owner] > LEVEL[folder]:
                        findings.append(f"{at}: {folder} includes \"{target}\" from {owner}, above it")
                if not in_testhost and TEST_HOST_NAMES.search(line):
                    findings.append(f"{at}: test-host name in game code: {line.strip()}")


def program_link_line(build):
    """The libraries the build links the game with (Ninja or Makefiles), or None."""
    ninja = os.path.join(build, "build.ninja")
    if os.path.exists(ninja):
        with open(ninja, encoding="utf-8", errors="replace") as f:
            text = f.read()
        m = re.search(r"^build game/velmor:.*?^  LINK_LIBRARIES = ([^\n]*)", text, re.M | re.S)
        return m.group(1) if m else None
    link = os.path.join(build, "shell", "CMakeFiles", "velmor.dir", "link.txt")
    if os.path.exists(link):
        with open(link, encoding="utf-8", errors="replace") as f:
            return f.read()
    return None


def check_program(build, findings):
    program = os.path.join(build, "game", "velmor")
    if not os.path.exists(program):
        findings.append(f"{rel(program) if program.startswith(ROOT) else program}: not built")
        return
    line = program_link_line(build)
    for lib in re.findall(r"[^\s]*(?:libpng[^\s]*|-lpng\S*|libplatform_testhost\.a)", line or ""):
        findings.append(f"velmor is linked with {lib}")
    needed = subprocess.run(["readelf", "-d", program], capture_output=True, text=True).stdout
    for lib in re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", needed):
        if lib.startswith("libpng"):
            findings.append(f"velmor links {lib}")
    symbols = subprocess.run(["nm", "-C", program], capture_output=True, text=True).stdout
    for line in symbols.splitlines():
        if PROGRAM_TEST_SYMBOLS.search(line):
            findings.append(f"velmor holds test-host code: {line.split(' ', 2)[-1]}")
            break


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", help="build folder whose game program is checked too")
    args = parser.parse_args()
    findings = []
    check_sources(findings)
    if args.build:
        check_program(os.path.abspath(args.build), findings)
    for finding in findings:
        print(finding)
    if findings:
        print(f"check_layers: {len(findings)} finding(s)")
        return 1
    print("check_layers: the stack holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
