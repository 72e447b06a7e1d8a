/*
 * Sets up a 3D scene over a media folder. open closes any earlier scene, resets process state and
 * points the module, user and resource folders at the media. It then builds the tables and
 * attaches a software-rasterized 640 × 480 device that draws into pixels. close releases the scene
 * and restores the working directory that open saved.
 */
#include "platform/process_state.h"
#include "support/media_scene.h"

#include "core/game_state.h"
#include "l10n/virtual_drive.h"
#include "platform/rm/software_rasterizer.h"
#include "race/race_tables.h"
#include "render/scene.h"

bool MediaScene::open(const std::string& media) {
    close();
    workingFolder_ = std::filesystem::current_path();
    open_ = true;
    platform::resetProcessState();
    layerPaths.moduleFolder = media;
    layerPaths.userFolder = media;
    layerPaths.resourceFolder = media;
    buildEngineCurves();
    buildTrigTables();
    pixels.assign(640 * 480, 0);
    // Pitch is 640 × 4 bytes, one 32-bit Xrgb8888 pixel each.
    rm::RenderTarget target{pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
    attachDevice3D(engine3d().CreateDevice(rm::makeSoftwareRasterizer(), target));
    return createScene() == 1;
}

void MediaScene::close() {
    if (!open_) return;
    open_ = false;
    releaseScene3D();
    std::filesystem::current_path(workingFolder_);
}
