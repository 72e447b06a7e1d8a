// The main window on SDL2. The game draws into its own surfaces; a finished frame goes to a
// streaming texture that the renderer scales to the window with the aspect kept
// (letterboxed). Alt+Enter switches between a window and desktop full screen. Once the game has
// placed it, where the window is, its size and full screen go into the settings ([window])
// as they change; the settings are stored when the window is destroyed, at a full-screen
// switch and when the process ends.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace platform {

class SdlWindowSystem final : public WindowSystem {
public:
    SdlWindowSystem() = default;
    ~SdlWindowSystem() override;

    bool create(const std::string& title, int x, int y, int width, int height) override;
    bool exists() override { return window_ != nullptr; }
    void show() override;
    void place(int x, int y, int width, int height, bool captioned) override;
    bool workArea(Rect& area) override;
    bool desktopMode(int& width, int& height, int& refreshRate) override;
    bool decorationSizes(Borders& borders) override;
    bool drawableSize(int& width, int& height) override;
    void raise() override;
    void setTitle(const std::string& title) override;
    void setCursorVisible(bool visible) override;
    void disableTextInput() override;
    void destroy() override;

    PumpResult pumpOne(int& exitCode) override;
    void waitEvent() override;
    void postQuit(int exitCode) override;

    void present(const FrameView& frame) override;
    void setSmoothScaling(bool linear) override;
    void setPaintHandler(std::function<void()> handler) override { paint_ = std::move(handler); }

    // The system's message box; where it cannot be shown, the program's own message window
    // (OwnMessageWindow); where neither can, stderr. Without a display (the dummy and
    // offscreen drivers) nobody could answer a window: stderr at once.
    void messageBox(const std::string& title, const std::string& text) override;
    bool askYesNo(const std::string& title, const std::string& text) override;
    std::vector<std::string> displayNames() override;
    std::vector<Rect> displayAreas() override;
    void setFullscreen(bool on) override;
    void watchInstance(SingleInstance* instance) override { instance_ = instance; }
    bool takeRaiseRequest() override;
    std::string raiseNote() override;

    GlShowResult showGlPicture(void* glContext, int width, int height, bool vsync, const GlPainter& paint) override;

    // The game's window, the parent of its message boxes; null until it is made.
    SDL_Window* sdlWindow() const { return window_; }

    // Whole-number scaling only (sharper pixels, wider borders).
    void setIntegerScaling(bool on);
    void toggleFullscreen();

private:
    bool ensureVideo();
    void repaint();
    bool handle(const SDL_Event& event, int& exitCode);
    // The next event the window handles, waiting up to `waitMs`; events nobody here reads
    // (the mouse over the game's window) are dropped on the way.
    bool nextEvent(SDL_Event& event, uint32_t waitMs);
    void fitPicture();
    // Where a picture of width x height shows in a drawable of that size, as present places a
    // frame (aspect kept; whole multiples only with integer scaling).
    Rect pictureArea(int width, int height, int drawableWidth, int drawableHeight) const;
    bool fullscreen() const;
    // The window's place and full screen into the settings.
    void remember();
    // A second start's note in the title for a while, then the title as it was.
    void showRaiseNote();
    void endRaiseNote();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    Uint32 textureFormat_ = 0;
    int textureWidth_ = 0, textureHeight_ = 0;
    bool videoUp_ = false;
    bool integerScale_ = false;
    Uint32 quitEvent_ = 0;
    static constexpr Uint64 kMinFrameMs = 10;
    Uint64 lastShown_ = 0;
    std::vector<uint8_t> shownFrame_;  // the picture last put on screen, rows packed
    bool shownValid_ = false;
    bool elsewhere_ = false;  // the window shows a picture drawn by someone else
    bool linearScaling_ = true;
    SingleInstance* instance_ = nullptr;
    static constexpr Uint64 kRaiseNoteMs = 5000;
    Uint64 noteUntil_ = 0;  // 0: no note shown
    std::string titleBeforeNote_;
    std::function<void()> paint_;
    PollPacing pacing_;
    // Full screen made by covering the display, where no window manager gives it.
    bool ownFullscreen_ = false;
    bool windowedBordered_ = true;
    Rect windowed_;
    bool placed_ = false;  // by the game: from then on the window's place is the player's
};

SdlWindowSystem& sdlWindowSystem();

}  // namespace platform
