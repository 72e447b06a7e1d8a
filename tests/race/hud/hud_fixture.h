// A 3D scene on the software rasterizer in a temporary program folder, small model files
// written into it, and a race drawing service that notes every model drawn with where it
// was put relative to the camera (installed as RaceDrawing while the race's own drawing
// runs).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "l10n/virtual_drive.h"
#include "platform/rm/software_rasterizer.h"
#include "race/race_services.h"
#include "render/scene.h"
#include "support/quiet_race_services.h"
#include "support/temp_folder.h"

namespace hudfix {

// One triangle in a frame of that name placed at (x, y, z) inside the model.
inline std::string framedModel(const std::vector<std::string>& names, float x = 0, float y = 0, float z = 0) {
    std::string out = "xof 0302txt 0032\n";
    for (const std::string& name : names) {
        out += "Frame " + name + " {\n FrameTransformMatrix {1,0,0,0, 0,1,0,0, 0,0,1,0, " + std::to_string(x) +
               "," + std::to_string(y) + "," + std::to_string(z) + ",1;;}\n";
        out += " Mesh {3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;}\n}\n";
    }
    return out;
}

struct Drawn {
    ModelObject* model;
    rm::Vector position;  // relative to the camera
    rm::Vector scale;     // lengths of the frame's axes, relative to the camera
};

class RecordingServices : public QuietRaceServices {
public:
    void renderModel(ModelObject* model) override {
        Drawn d{model, {}, {}};
        if (model && model->rootFrame) {
            const rm::Frame* camera = scene3d().camera.get();
            d.position = model->rootFrame->GetPosition(camera);
            rm::Matrix4 world = model->rootFrame->GetWorldTransform();
            rm::Matrix4 cam = camera->GetWorldTransform();
            auto length = [](const rm::Matrix4& m, int r) {
                return std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
            };
            d.scale = {length(world, 0) / length(cam, 0), length(world, 1) / length(cam, 1),
                       length(world, 2) / length(cam, 2)};
        }
        drawn.push_back(d);
    }
    std::vector<Drawn> drawn;
};

class SceneFolder {
public:
    SceneFolder() {
        useProgramFolder(folder.path());
        workingFolder = std::filesystem::current_path();
        pixels.assign(640 * 480, 0);
        rm::RenderTarget target{pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
        attachDevice3D(engine3d().CreateDevice(rm::makeSoftwareRasterizer(), target));
        createScene();
    }
    ~SceneFolder() {
        releaseScene3D();
        std::filesystem::current_path(workingFolder);
    }
    // Writes a file below the program folder ("XXX/xxx/x0.x").
    void write(const std::string& relative, const std::string& bytes) {
        std::filesystem::path path = folder.path() + relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    ModelObject* load(const std::string& relative) {
        return createModel((folder.path() + relative).c_str());
    }

    TempFolder folder;
    std::filesystem::path workingFolder;
    std::vector<uint32_t> pixels;
};

}  // namespace hudfix
