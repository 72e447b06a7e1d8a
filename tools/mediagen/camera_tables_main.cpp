// Writes "course_cameras.h", the replay camera rows fitted to the generated roads, for the
// race's course records. A step of its own (not part of the media run): the media
// generator records its driving lines with the race code, which needs this header first.
//
//   course_cameras_gen <header>
#include <cstdio>

#include "tools/mediagen/camera_tables.h"
#include "tools/mediagen/output.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: course_cameras_gen <header>\n");
        return 2;
    }
    if (!mediagen::writeFileIfChanged(argv[1], mediagen::cameraTablesHeader())) {
        std::fprintf(stderr, "course_cameras_gen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
