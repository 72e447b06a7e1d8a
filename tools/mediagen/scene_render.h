// Drawing generated models through the game's own .x reader and 3D engine (software
// rasterizer) into pictures: for the preview tool, the opening background and the movie.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/xfile.h"
#include "tools/mediagen/bmp_writer.h"
#include "tools/mediagen/roads.h"

namespace mediagen {

class SceneRender {
public:
    // Textures come from the generated ones of the model set `detail` (2: "XXZ"), filtered
    // linearly, as the game draws with smooth display on.
    SceneRender(int width, int height, int detail = 2);
    ~SceneRender();

    rm::Engine& engine() { return engine_; }
    rm::Frame* scene() { return scene_.get(); }
    rm::Frame* camera() { return camera_.get(); }

    // Loads a model under the scene at the origin (the reader puts new models far away).
    // The model lives as long as this object.
    std::shared_ptr<rm::Frame> load(const XFile& file, rm::AnimationSet** animation = nullptr);
    // Starts a picture: clears to the scene background.
    void begin();
    void draw(const std::shared_ptr<rm::Frame>& frame);
    // A model placed in front of the camera as the race places its read-outs.
    void drawFacingCamera(const std::shared_ptr<rm::Frame>& frame, float x, float y, float z, float sx, float sy);
    // Finishes the picture (transparent faces last) and returns it.
    RgbImage finish();

    // The chase view of a course: the camera 7 behind and 2 above a point on the road,
    // looking 8 degrees down along the road's heading. Returns the heading.
    float chaseCamera(const RoadLayout& road, float section, float lateral, float back = 7, float up = 2,
                      float pitch = 8);
    // Course scenery, sky placed for the current camera heading.
    void loadCourse(const RoadLayout& road, int detail);
    void drawCourse(float cameraHeading);

private:
    rm::Engine engine_;
    std::shared_ptr<rm::Frame> scene_;
    std::shared_ptr<rm::Frame> camera_;
    std::vector<uint32_t> pixels_;
    int width_, height_;
    std::shared_ptr<rm::Device> device_;
    std::shared_ptr<rm::Viewport> viewport_;
    std::vector<XLoadResult> loaded_;
    int detail_;
    std::map<std::string, std::shared_ptr<rm::Texture>> textures_;
    std::vector<std::shared_ptr<rm::Frame>> pieces_;
    std::shared_ptr<rm::Frame> sky_;
};

}  // namespace mediagen
