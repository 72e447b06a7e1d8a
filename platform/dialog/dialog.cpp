/*
 * Shows one modal form in its own SDL window and returns the code that closed it.
 * ImGuiDialogs::run gathers every text the form shows. DialogWindow::open then sets up video, a
 * window with one drawer, ImGui and a font that holds those characters. Each turn of the loop
 * polls events, lays out the controls with drawControl, asks the DialogController for items,
 * states and click results, and draws the frame. DialogWindow uses either OpenGL or SDL's
 * renderer, chosen in open, and newFrame, draw, picture and the destructor all branch on that
 * choice. dialogFontDescription uses the same font test as open.
 */
#include "platform/dialog/dialog.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "imgui.h"
#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"
#include "backends/imgui_impl_sdlrenderer.h"
#include "platform/text/embedded_font.h"
#include "platform/text/freetype_text.h"

namespace platform {

namespace {

const char* kSystemCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Collects every distinct code point of the texts, decoded with nextCodePoint, plus printable
// ASCII from U+0020 to U+007E, so digits and Latin letters reach the font whatever the texts hold.
std::set<char32_t> codePoints(const std::vector<std::string>& texts) {
    std::set<char32_t> all;
    for (const auto& t : texts)
        for (size_t i = 0; i < t.size();) all.insert(nextCodePoint(t, i));
    for (char32_t c = 0x20; c < 0x7F; ++c) all.insert(c);
    return all;
}

// True only when FreeType loads the embedded font and finds a glyph for every wanted code point.
// FT_Get_Char_Index gives 0 for a missing glyph, which ends the search. Any FreeType failure also
// answers false, so the caller moves on to the system face.
bool embeddedFontCovers(const std::set<char32_t>& wanted) {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face;
    bool ok = FT_New_Memory_Face(library, kEmbeddedFontData, static_cast<FT_Long>(kEmbeddedFontSize), 0, &face) == 0;
    if (ok) {
        for (char32_t c : wanted)
            if (FT_Get_Char_Index(face, c) == 0) {
                ok = false;
                break;
            }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ok;
}

// Owns SDL video, the window, how it is drawn and ImGui for one dialog run. The window is
// drawn with OpenGL 3.3 where the machine has it, else with SDL's own renderer (in software
// where nothing better is there): the dialog opens on any display.
class DialogWindow {
public:
    // Frees in reverse order of open: textures and ImGui backends go while their renderer or GL
    // context still exists, and the video subsystem is quit last. Each step is guarded, so a
    // window that stopped part way through open is still released.
    ~DialogWindow() {
        if (glTexture_) glDeleteTextures(1, &glTexture_);
        if (texture_) SDL_DestroyTexture(texture_);
        if (imgui_) {
            if (renderer_) ImGui_ImplSDLRenderer_Shutdown();
            else ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
        if (context_) SDL_GL_DeleteContext(context_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Builds in this order: video, a window with one drawer, ImGui, the font, then the backends
    // for that drawer. On false, whatever was made is left for the destructor, and run returns -1.
    bool open(const DialogSpec& spec, const std::set<char32_t>& glyphs) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        video_ = true;
        // A window nobody can see or click would wait for ever.
        const char* driver = SDL_GetCurrentVideoDriver();
        // Refusing here makes run return -1, so the caller works the form without a window.
        if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return false;
        // OpenGL is tried first. openWithOpenGl destroys its window when it fails, so
        // openWithRenderer can make a plain one.
        if (!openWithOpenGl(spec) && !openWithRenderer(spec)) return false;
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        imgui_ = true;
        ImGuiIO& io = ImGui::GetIO();
        // With no ini file, the dialog keeps no layout between runs.
        io.IniFilename = nullptr;
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        ImGui::StyleColorsLight();
        ImGui::GetStyle().WindowRounding = 0;

        // Each code point becomes a one-character range, a pair with equal ends, and a 0 ends the
        // list; only code points up to U+FFFF enter. For the glyphs 'A' and 'B' the array is A, A,
        // B, B, 0. It is a member because ImGui reads the ranges when the atlas is built, after
        // open returns.
        ranges_.clear();
        for (char32_t c : glyphs) {
            if (c > 0xFFFF) continue;
            ranges_.push_back(static_cast<ImWchar>(c));
            ranges_.push_back(static_cast<ImWchar>(c));
        }
        ranges_.push_back(0);
        ImFontConfig config;
        // The atlas must not free the embedded bytes, which it does not own.
        config.FontDataOwnedByAtlas = false;
        ImFont* font = nullptr;
        // The embedded face is used only when it has every glyph. Otherwise the system collection
        // is tried, and failing that ImGui's built-in default font.
        if (embeddedFontCovers(glyphs)) {
            font = io.Fonts->AddFontFromMemoryTTF(const_cast<uint8_t*>(kEmbeddedFontData),
                                                  static_cast<int>(kEmbeddedFontSize), 16.0f, &config,
                                                  ranges_.data());
        }
        if (!font) {
            ImFontConfig fallback;
            fallback.FontNo = 2;  // Simplified Chinese face of the collection
            font = io.Fonts->AddFontFromFileTTF(kSystemCjkFont, 16.0f, &fallback, ranges_.data());
        }
        if (!font) io.Fonts->AddFontDefault();
        // The backends set up here match the drawer that open chose, as newFrame and draw expect.
        if (renderer_) {
            ImGui_ImplSDL2_InitForSDLRenderer(window_);
            ImGui_ImplSDLRenderer_Init(renderer_);
        } else {
            ImGui_ImplSDL2_InitForOpenGL(window_, context_);
            ImGui_ImplOpenGL3_Init("#version 330");
        }
        return true;
    }
    SDL_Window* window() const { return window_; }
    // The renderer's name when the dialog is not drawn with OpenGL; empty when it is.
    std::string softwareName() const {
        SDL_RendererInfo info{};
        // Also empty when the renderer gives no name.
        if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return {};
        return info.name;
    }
    void newFrame() {
        if (renderer_) ImGui_ImplSDLRenderer_NewFrame();
        else ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
    }
    // Draws the finished ImGui frame; the picture comes back when `read` asks for it.
    void draw(std::vector<uint32_t>* read, int& width, int& height) {
        // SDL renderer path. Pixels are read as ARGB8888 and the alpha byte is masked off, so
        // `read` holds 0x00RRGGBB as onPicture expects. The read happens before the present.
        if (renderer_) {
            SDL_GetRendererOutputSize(renderer_, &width, &height);
            SDL_SetRenderDrawColor(renderer_, 240, 240, 240, 255);
            SDL_RenderClear(renderer_);
            ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
            if (read && width > 0 && height > 0) {
                read->assign(static_cast<size_t>(width) * height, 0);
                SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, read->data(), width * 4);
                for (uint32_t& px : *read) px &= 0xFFFFFFu;
            }
            SDL_RenderPresent(renderer_);
            return;
        }
        // OpenGL path. glReadPixels returns the bottom row first, so the copy flips the rows: with
        // height 3, output row 0 takes row 2 of what was read. The BGRA format with reversed
        // 8-8-8-8 order gives the same 0x00RRGGBB layout once alpha is masked.
        SDL_GL_GetDrawableSize(window_, &width, &height);
        glViewport(0, 0, width, height);
        glClearColor(0.94f, 0.94f, 0.94f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        if (read && width > 0 && height > 0) {
            std::vector<uint32_t> rows(static_cast<size_t>(width) * height);
            read->assign(rows.size(), 0);
            glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    (*read)[static_cast<size_t>(y) * width + x] = rows[static_cast<size_t>(height - 1 - y) * width + x] & 0xFFFFFFu;
        }
        SDL_GL_SwapWindow(window_);
    }
    // The dialog's picture as a texture; none when there is none.
    ImTextureID picture(const DialogPicture& p) {
        // The texture is made on the first call with a usable picture. Later calls return it
        // without reading `p`.
        if (glTexture_) return reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(glTexture_));
        if (texture_) return texture_;
        // A picture needs positive sizes and exactly width times height pixels, for example 12 for
        // 4 by 3. Otherwise there is no texture and nothing is drawn.
        if (p.width <= 0 || p.height <= 0 ||
            p.pixels.size() != static_cast<size_t>(p.width) * static_cast<size_t>(p.height))
            return nullptr;
        std::vector<uint32_t> opaque(p.pixels);
        // The pixels arrive as 0x00RRGGBB. Setting the alpha byte makes them opaque, because an
        // alpha of 0 would draw nothing.
        for (uint32_t& px : opaque) px |= 0xFF000000u;
        if (renderer_) {
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, p.width, p.height);
            if (texture_) SDL_UpdateTexture(texture_, nullptr, opaque.data(), p.width * 4);
            return texture_;
        }
        glGenTextures(1, &glTexture_);
        glBindTexture(GL_TEXTURE_2D, glTexture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Rows of 4-byte pixels always start on 4-byte boundaries, so this alignment fits the
        // data.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.width, p.height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, opaque.data());
        return reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(glTexture_));
    }

private:
    // Asks for an OpenGL 3.3 core context to match the "#version 330" shaders chosen in open. On
    // failure it logs to stderr and destroys the context and window, leaving things as they were
    // before the call.
    bool openWithOpenGl(const DialogSpec& spec) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window_ = SDL_CreateWindow(spec.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   spec.width, spec.height, SDL_WINDOW_OPENGL);
        if (!window_) return false;
        context_ = SDL_GL_CreateContext(window_);
        if (context_ && SDL_GL_MakeCurrent(window_, context_) == 0) {
            // The dialog paces itself; vsync, where the driver gives it, only adds waiting.
            SDL_GL_SetSwapInterval(0);
            return true;
        }
        std::fprintf(stderr, "settings dialog: no OpenGL 3.3 (%s); drawn with SDL's renderer\n", SDL_GetError());
        if (context_) SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    bool openWithRenderer(const DialogSpec& spec) {
        window_ = SDL_CreateWindow(spec.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   spec.width, spec.height, 0);
        if (!window_) return false;
        // The renderer is asked for in software, so this path needs no GPU driver.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        return renderer_ != nullptr;
    }

    GLuint glTexture_ = 0;
    SDL_Texture* texture_ = nullptr;
    bool video_ = false, imgui_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<ImWchar> ranges_;
};

// Draws one control at its rect, in window coordinates. Clicks go to the controller, and a
// non-negative code from click is stored in closeCode; the caller finishes the frame before acting
// on it.
void drawControl(const DialogControl& c, DialogController& controller, int& closeCode) {
    // A control with id 0 takes its ImGui ID from its address, masked to a non-negative int, so
    // two labels with the same text do not share an ID.
    ImGui::PushID(c.id ? c.id : static_cast<int>(reinterpret_cast<uintptr_t>(&c) & 0x7FFFFFFF));
    ImGui::SetCursorPos(ImVec2(static_cast<float>(c.rect.x), static_cast<float>(c.rect.y)));
    ImVec2 size(static_cast<float>(c.rect.width), static_cast<float>(c.rect.height));
    // Controls with id 0 are never asked about and are always enabled.
    bool enabled = c.id == 0 || controller.enabled(c.id);
    if (!enabled) ImGui::BeginDisabled();
    switch (c.kind) {
        case ControlKind::Label:
            ImGui::TextUnformatted(c.text.c_str());
            break;
        case ControlKind::Group: {
            ImDrawList* draw = ImGui::GetWindowDrawList();
            ImVec2 origin = ImGui::GetWindowPos();
            // The frame's top edge is 8 pixels below rect.y, where the caption is drawn. The
            // window origin is added because the draw list works in screen space.
            ImVec2 a(origin.x + static_cast<float>(c.rect.x), origin.y + static_cast<float>(c.rect.y) + 8);
            ImVec2 b(a.x + size.x, origin.y + static_cast<float>(c.rect.y) + size.y);
            draw->AddRect(a, b, ImGui::GetColorU32(ImGuiCol_Border));
            // The caption interrupts the frame's top line, as group boxes do.
            ImVec2 textSize = ImGui::CalcTextSize(c.text.c_str());
            ImVec2 t(a.x + 6, origin.y + static_cast<float>(c.rect.y));
            // A patch of window background, starting 6 pixels in and 4 pixels wider than the
            // caption, covers the frame line where the text goes.
            draw->AddRectFilled(t, ImVec2(t.x + textSize.x + 4, t.y + textSize.y), ImGui::GetColorU32(ImGuiCol_WindowBg));
            // The caption starts 8 pixels in, 2 pixels inside the patch.
            ImGui::SetCursorPos(ImVec2(static_cast<float>(c.rect.x) + 8, static_cast<float>(c.rect.y)));
            ImGui::TextUnformatted(c.text.c_str());
            break;
        }
        case ControlKind::ListBox:
        case ControlKind::StatusList: {
            // Items are fetched every frame, so the list follows the controller's state as it
            // changes.
            std::vector<std::string> lines = controller.items(c.id);
            // A status list shows plain lines with nothing selected.
            int selected = c.kind == ControlKind::ListBox ? controller.selection(c.id) : -1;
            if (ImGui::BeginListBox("##list", size)) {
                for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
                    ImGui::PushID(i);
                    if (c.kind == ControlKind::StatusList) {
                        ImGui::TextUnformatted(lines[static_cast<size_t>(i)].c_str());
                    } else if (ImGui::Selectable(lines[static_cast<size_t>(i)].c_str(), i == selected)) {
                        // Clicking the line that is already selected calls nothing.
                        if (i != selected) controller.select(c.id, i);
                    }
                    ImGui::PopID();
                }
                ImGui::EndListBox();
            }
            break;
        }
        case ControlKind::Radio:
            if (ImGui::RadioButton(c.text.c_str(), controller.checked(c.id))) {
                int code = controller.click(c.id);
                if (code >= 0) closeCode = code;
            }
            break;
        case ControlKind::CheckBox: {
            // `on` is a copy that Checkbox flips and then throws away. The next frame shows
            // whatever controller.checked reports after the click.
            bool on = controller.checked(c.id);
            if (ImGui::Checkbox(c.text.c_str(), &on)) {
                int code = controller.click(c.id);
                if (code >= 0) closeCode = code;
            }
            break;
        }
        case ControlKind::Button:
            if (ImGui::Button(c.text.c_str(), size)) {
                int code = controller.click(c.id);
                if (code >= 0) closeCode = code;
            }
            break;
    }
    if (!enabled) ImGui::EndDisabled();
    ImGui::PopID();
}

}  // namespace

// Names the font open would pick for these texts: the embedded face's name when it has every
// glyph, else the system collection's path.
std::string dialogFontDescription(const std::vector<std::string>& texts) {
    return embeddedFontCovers(codePoints(texts)) ? "Velmor SC" : kSystemCjkFont;
}

namespace {
// ImGui settles hover and clicks over a few frames after an event; an idle dialog only
// redraws now and then.
constexpr int kFramesAfterInput = 4;
// With no events, the loop draws about four frames a second.
constexpr int kIdleRedrawMs = 250;
// How long a second start's note stays in the title.
constexpr Uint64 kRaiseNoteMs = 5000;

// Alt+Enter is the game window's full-screen switch, never the dialog's default button.
bool windowShortcut(const SDL_Event& event) {
    // Matches both press and release, for Return and keypad Enter alike, so ImGui sees neither
    // half.
    return (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) &&
           (event.key.keysym.scancode == SDL_SCANCODE_RETURN || event.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
           (event.key.keysym.mod & KMOD_ALT) != 0;
}
}  // namespace

// Loops until a close code is set, and returns -1 when no window opens.
int ImGuiDialogs::run(const DialogSpec& spec, DialogController& controller) {
    // List lines and the caption are included, so the font built in open covers them as well.
    std::vector<std::string> texts;
    for (const auto& c : spec.controls) {
        texts.push_back(c.text);
        if (c.kind == ControlKind::ListBox || c.kind == ControlKind::StatusList)
            for (auto& line : controller.items(c.id)) texts.push_back(line);
    }
    texts.push_back(spec.caption);
    DialogWindow window;
    if (!window.open(spec, codePoints(texts))) return -1;
    // Set on every run, so lastRenderer describes this run even on the OpenGL path, where it is
    // empty.
    lastRenderer_ = window.softwareName();
    uint32_t windowId = SDL_GetWindowID(window.window());
    // Starting at kFramesAfterInput lets the first frames draw without waiting.
    int busyFrames = kFramesAfterInput;
    std::vector<uint32_t> picture;
    Uint64 noteUntil = 0;  // when a second start's note leaves the title
    for (int frame = 0;; ++frame) {
        // onFrame runs before events are polled, so events it pushes are handled in this same
        // frame.
        if (spec.onFrame) spec.onFrame(frame, windowId);
        // A second start raises the dialog, the window the player has in front of them now,
        // which says why in its title for a while.
        if (windowSystem().takeRaiseRequest()) {
            SDL_RestoreWindow(window.window());
            SDL_RaiseWindow(window.window());
            SDL_SetWindowInputFocus(window.window());
            const std::string note = windowSystem().raiseNote();
            if (!note.empty()) {
                // The title shows the caption, a dash and the note until noteUntil, 5 seconds on.
                SDL_SetWindowTitle(window.window(), (spec.caption + " \u2014 " + note).c_str());
                noteUntil = SDL_GetTicks64() + kRaiseNoteMs;
            }
            // Counted even when there is no note to show.
            ++raised_;
        }
        // A noteUntil of 0 means the title is the plain caption.
        if (noteUntil != 0 && SDL_GetTicks64() >= noteUntil) {
            SDL_SetWindowTitle(window.window(), spec.caption.c_str());
            noteUntil = 0;
        }
        int closeCode = -1;
        SDL_Event event;
        bool got = SDL_PollEvent(&event) != 0;
        // An event sets busyFrames to 4 and this frame lowers it to 3. That frame and three more
        // draw without waiting; the fifth waits up to kIdleRedrawMs for an event.
        if (!got && busyFrames <= 0) got = SDL_WaitEventTimeout(&event, kIdleRedrawMs) != 0;
        // Drains every pending event before drawing. An event of any type restarts the busy
        // frames.
        while (got) {
            if (!windowShortcut(event)) ImGui_ImplSDL2_ProcessEvent(&event);
            // A quit or close request returns cancelCode before any frame is drawn.
            if (event.type == SDL_QUIT) closeCode = spec.cancelCode;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
                event.window.windowID == windowId)
                closeCode = spec.cancelCode;
            busyFrames = kFramesAfterInput;
            got = SDL_PollEvent(&event) != 0;
        }
        if (closeCode >= 0) return closeCode;
        --busyFrames;
        window.newFrame();
        ImGui::NewFrame();
        // The ImGui window fills the dialog with no title or border and keeps no saved state, so
        // control rects are pixels from the SDL window's corner.
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(spec.width), static_cast<float>(spec.height)));
        ImGui::Begin("##dialog", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoBringToFrontOnFocus);
        if (ImTextureID texture = window.picture(spec.picture)) {
            const Rect& r = spec.picture.rect;
            ImGui::SetCursorPos(ImVec2(static_cast<float>(r.x), static_cast<float>(r.y)));
            ImGui::Image(texture, ImVec2(static_cast<float>(r.width), static_cast<float>(r.height)));
        }
        for (const auto& c : spec.controls) drawControl(c, controller, closeCode);
        bool typing = ImGui::GetIO().WantTextInput;
        // Escape and Enter are ignored while a text field takes input. A close code from a click
        // in this frame wins over either key.
        if (closeCode < 0 && !typing && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) closeCode = spec.cancelCode;
        // Enter presses defaultButton only while the controller reports it enabled. Like any
        // click, it closes the dialog only when it returns a non-negative code.
        if (closeCode < 0 && !typing &&
            (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter))) &&
            controller.enabled(spec.defaultButton)) {
            int code = controller.click(spec.defaultButton);
            if (code >= 0) closeCode = code;
        }
        ImGui::End();
        ImGui::Render();
        int w = 0, h = 0;
        // Pixels are read back only when onPicture is set, and the same vector is reused every
        // frame.
        window.draw(spec.onPicture ? &picture : nullptr, w, h);
        ++framesDrawn_;
        if (spec.onPicture && w > 0 && h > 0) spec.onPicture(picture, w, h);
        // The closing frame is drawn and passed to onPicture before its code is returned.
        if (closeCode >= 0) return closeCode;
    }
}

template <>
ModalDialogs& Service<ModalDialogs>::fallback() {
    // One ImGuiDialogs is made on first use and kept for the rest of the program, so framesDrawn
    // and raised add up over every run that uses it.
    static ImGuiDialogs dialogs;
    return dialogs;
}

}  // namespace platform
