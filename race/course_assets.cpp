// Loading the course's road and scenery through the model reader.
#include "race/course_assets.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/media_paths.h"
#include "l10n/file_ops.h"
#include "render/scene.h"

namespace {

// Room for the corners of the largest road the section table can take, and more: a bigger
// road keeps its first faces.
constexpr int kCornerRoom = kMaxSections * 4 * 4;
rm::Vector g_corners[kCornerRoom];
int g_order[kCornerRoom];

std::string modelPath(const CourseRecord& course, const char* name) {
    std::string relative = std::string(course.folder) + name;
    return buildMediaPath(kModelFolder, relative.c_str());
}

// Textures of a model are found beside it: the course folder becomes the working folder and
// the texture search path (which names it as "." on the virtual drive). False when the
// folder cannot be entered; nothing is loaded then.
bool enterCourseFolder(const CourseRecord& course) {
    const std::string folder = buildMediaPath(kModelFolder, course.folder);
    if (!setVirtualWorkingFolder(folder.c_str())) return false;
    setTextureSearchPath(folder.c_str());
    return true;
}

bool samePlace(const rm::Vector& a, const rm::Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

bool loadRoadFaces(const CourseRecord& course, BuildVertex* out, int capacity, int& count) {
    count = 0;
    if (!enterCourseFolder(course)) return false;
    std::string path = modelPath(course, course.roadModelName);
    ModelObject* road = createModel(path.c_str());
    if (!road) return false;
    // The mesh as it is in the file, only scaled (a loaded model may be placed elsewhere).
    setModelPosition(road, 0, 0, 0);
    road->rootFrame->AddScale(rm::Combine::Before, course.scale[0], course.scale[1], course.scale[2]);
    int faces = modelFaceCorners(road, 4, g_corners, kCornerRoom);
    destroyModel(road);
    if (faces < 0) return false;
    int n = std::min(faces * 4, capacity - capacity % 4);
    // The reader hands over corner positions; corners at the same place are one mesh vertex
    // of the road (the faces of a road mesh share their vertices).
    for (int i = 0; i < n; ++i) g_order[i] = i;
    std::sort(g_order, g_order + n, [](int a, int b) {
        const rm::Vector& p = g_corners[a];
        const rm::Vector& q = g_corners[b];
        if (p.x != q.x) return p.x < q.x;
        if (p.y != q.y) return p.y < q.y;
        if (p.z != q.z) return p.z < q.z;
        return a < b;
    });
    int vertex = -1;
    for (int k = 0; k < n; ++k) {
        int i = g_order[k];
        if (k == 0 || !samePlace(g_corners[i], g_corners[g_order[k - 1]])) ++vertex;
        out[i] = BuildVertex{0, i / 4, vertex, g_corners[i].x, g_corners[i].y, g_corners[i].z};
    }
    count = n;
    return true;
}

ModelObject* loadCourseModel(const CourseRecord& course, const char* name) {
    if (!enterCourseFolder(course)) return nullptr;
    std::string path = modelPath(course, name);
    ModelObject* model = createModel(path.c_str());
    if (!model) return nullptr;
    setModelPosition(model, 0, 0, 0);
    model->rootFrame->AddScale(rm::Combine::Replace, course.scale[0], course.scale[1], course.scale[2]);
    return model;
}
