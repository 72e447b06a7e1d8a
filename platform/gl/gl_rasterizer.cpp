/*
 * Draws the 3D device's triangles with OpenGL 3.3 core in a hidden SDL context, which GlContext
 * holds. GlRasterizer builds one program for triangles and one for showing a picture. It keeps
 * three colour textures that share one depth renderbuffer as its pictures. Each batch of triangles
 * becomes an interleaved vertex buffer, drawn as runs that share a texture, and pixels are read
 * back as top-down 0xAARRGGBB rows. Textures are uploaded on first use and again when their
 * version changes. makeGlRasterizer and MachineOpenGl share one Probe that records the first
 * outcome and the renderer's name.
 */
#include "platform/gl/gl_rasterizer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rm/raster_util.h"
#include "platform/window/window.h"

namespace platform {

namespace {

// Why the last context or rasterizer could not be made, for the one line the game says.
std::string g_failure;

// Keeps the reason and returns false, so a caller can fail in one statement; a later failure
// overwrites the reason.
bool failed(const std::string& why) {
    g_failure = why;
    return false;
}

// A hidden window and its OpenGL 3.3 core context; SDL's video subsystem is held while
// it lives.
class GlContext {
public:
    // Undoes only what create() reached. video_ makes SDL_QuitSubSystem balance a successful
    // SDL_InitSubSystem alone.
    ~GlContext() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool create() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return failed(std::string("no video: ") + SDL_GetError());
        video_ = true;
        // These attributes apply to the next context created, so they must be set before
        // SDL_GL_CreateContext.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        // The tiny hidden window only gives the context a drawable; every picture is drawn into
        // framebuffers of its own.
        window_ = SDL_CreateWindow("velmor-3d", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) return failed(SDL_GetError());
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) return failed(SDL_GetError());
        // epoxy gives major×10+minor. A 3.2 driver reports 32, which is said as "3.2" and fails
        // the 33 check.
        const int version = epoxy_gl_version();
        if (version < 33) return failed("the driver offers " + std::to_string(version / 10) + "." + std::to_string(version % 10));
        return true;
    }
    bool makeCurrent() const { return context_ && SDL_GL_MakeCurrent(window_, context_) == 0; }
    SDL_GLContext handle() const { return context_; }

private:
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// Positions arrive already in clip space with their w, so GL does the perspective divide; uv and
// colour are passed on for interpolation.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec4 colour;
out vec2 uv;
out vec4 faceColour;
void main() {
    gl_Position = position;
    uv = texCoord;
    faceColour = colour;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec2 uv;
in vec4 faceColour;
uniform sampler2D image;
uniform int textured;
uniform int decal;
out vec4 result;
void main() {
    vec4 c = faceColour;
    if (textured != 0) {
        vec4 t = texture(image, uv);
        // Keyed texels carry alpha 0 and their neighbours' colour: below half coverage the
        // pixel belongs to the hole.
        if (decal != 0) {
            if (t.a < 0.5) discard;
            t.a = 1.0;
        }
        c *= t;
    }
    result = c;
}
)";

// Shows a kept picture: one quad over the viewport, the picture's rows already bottom-up.
const char* kShowVertexShader = R"(#version 330 core
out vec2 uv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The picture's alpha is dropped, so the window always receives opaque pixels.
const char* kShowFragmentShader = R"(#version 330 core
in vec2 uv;
uniform sampler2D image;
out vec4 result;
void main() {
    result = vec4(texture(image, uv).rgb, 1.0);
}
)";

// Matches the attribute layout set in init(): 4 floats of position, 2 of texture coordinates, then
// 4 colour bytes, a stride of 28 bytes.
struct Vertex {
    float x, y, z, w, u, v;
    uint8_t r, g, b, a;
};

class GlRasterizer final : public rm::Rasterizer {
public:
    // GL objects can be deleted only while this context is current; otherwise nothing is deleted
    // here. The context itself goes with context_'s destructor, after this body.
    ~GlRasterizer() override {
        if (context_.makeCurrent()) {
            for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
            if (program_) glDeleteProgram(program_);
            if (showProgram_) glDeleteProgram(showProgram_);
            if (vbo_) glDeleteBuffers(1, &vbo_);
            if (vao_) glDeleteVertexArrays(1, &vao_);
            if (showVao_) glDeleteVertexArrays(1, &showVao_);
            releaseTarget();
        }
    }

    // The context must be current before any GL call, so it comes first. Both programs must link,
    // or init fails with the shader reason.
    bool init() {
        if (!context_.create() || !context_.makeCurrent()) return false;
        program_ = link(kVertexShader, kFragmentShader);
        showProgram_ = link(kShowVertexShader, kShowFragmentShader);
        if (!program_ || !showProgram_) return failed("its shaders do not build");
        // The show program reads no attributes: vertices 0..3 become the corners (0,0), (1,0),
        // (0,1), (1,1) from gl_VertexID. A core profile still needs a bound VAO to draw, so an
        // empty one is made.
        glGenVertexArrays(1, &showVao_);
        // Looked up once; draw() sets these per run of triangles.
        texturedLocation_ = glGetUniformLocation(program_, "textured");
        decalLocation_ = glGetUniformLocation(program_, "decal");
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        // vao_ records the layout against vbo_ once, so draw() only rebinds vao_ and refills vbo_.
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, u)));
        glEnableVertexAttribArray(2);
        // Normalised bytes: a colour byte of 255 reaches the shader as 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, r)));
        // GL's error flag collects anything the set-up raised, and any error fails init.
        return glGetError() == GL_NO_ERROR || failed("its set-up fails");
    }

    // Every picture has a framebuffer of its own; they share one depth buffer, cleared with
    // each frame's viewport.
    bool begin(int width, int height) override {
        // The old pictures are released first, so a new size never leaves the previous
        // framebuffers behind.
        if (width <= 0 || height <= 0 || !context_.makeCurrent()) return false;
        releaseTarget();
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glGenTextures(kPictures, colour_);
        glGenFramebuffers(kPictures, fbo_);
        glDisable(GL_DITHER);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        for (int i = 0; i < kPictures; ++i) {
            glBindTexture(GL_TEXTURE_2D, colour_[i]);
            // Storage only; the contents come from the clear to opaque black below.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo_[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_[i], 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
            // On an incomplete framebuffer this returns false with width_ and height_ unchanged;
            // the next begin() or the destructor releases what was made.
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
            // The scissor test is off here, so the whole picture and the shared depth buffer are
            // cleared.
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        width_ = width;
        height_ = height;
        // Drawing starts in picture 0 until drawInto() picks another.
        current_ = 0;
        return glGetError() == GL_NO_ERROR;
    }

    int keptPictures() const override { return kPictures; }
    void drawInto(int index) override {
        // An index out of range is ignored and drawing stays where it was.
        if (index >= 0 && index < kPictures) current_ = index;
    }
    void readKept(int index, std::vector<uint32_t>& out) override {
        if (index < 0 || index >= kPictures) return;
        // readPicture() reads whatever bind() selects, so current_ is switched to `index` for the
        // read and restored so later draws continue into the same picture.
        const int drawing = current_;
        current_ = index;
        readPicture(out);
        current_ = drawing;
    }

    // One textured quad where the window's frames go, drawn by this context on the window.
    bool showKept(int index, bool linear, bool vsync) override {
        // Once the window has refused, showing always fails and the caller's other path shows the
        // picture.
        if (index < 0 || index >= kPictures || !fbo_[index] || windowRefused_) return false;
        // drawPicture runs inside showGlPicture with the area and drawable size it passes.
        const GlShowResult result =
            windowSystem().showGlPicture(context_.handle(), width_, height_, vsync,
                                         [&](const Rect& area, int drawableWidth, int drawableHeight) {
                                             drawPicture(index, linear, area, drawableWidth, drawableHeight);
                                         });
        if (result == GlShowResult::Refused) {
            // A window whose pixel format this context cannot draw to: said once, and the
            // frames are read back and shown as any other picture from then on.
            windowRefused_ = true;
            std::fprintf(stderr, "velmor: the 3D picture cannot be drawn into the window (%s); it is copied instead\n",
                         SDL_GetError());
        }
        // Made current again, so the next calls find this context current whatever showing left
        // current.
        context_.makeCurrent();
        return result == GlShowResult::Shown;
    }

    void clear(const Rect& rect, uint32_t rgb) override {
        if (!bind()) return;
        scissor(rect);
        // Channels of 0xRRGGBB scaled to 0..1: 0x336699 gives (0.2, 0.4, 0.6).
        glClearColor(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f);
        // glClear obeys the depth mask, so the mask must be on for depth to reset inside the
        // rectangle too.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void draw(const Rect& viewport, const rm::RasterTriangle* triangles, size_t count, bool blended,
              bool linearFiltering) override {
        if (!bind() || count == 0) return;
        scissor(viewport);
        // GL counts viewport rows from the bottom. A rectangle at y=10, 100 tall, in a 480-high
        // picture starts at row 480−10−100=370.
        glViewport(viewport.x, height_ - viewport.y - viewport.height, viewport.width, viewport.height);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);  // clockwise faces are the front ones
        glCullFace(GL_BACK);
        if (blended) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Blended faces are tested against depth but never write it, so overlapping
            // transparent faces do not hide one another.
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        // Opaque faces may go in any order under the z-buffer: group them by texture so a
        // frame needs few draws. Blended ones keep their far-to-near order.
        if (!blended) {
            // The caller's array is left alone. The stable sort keeps the order given within each
            // texture, and std::less orders pointers totally, null ones included.
            sorted_.assign(triangles, triangles + count);
            std::stable_sort(sorted_.begin(), sorted_.end(), [](const rm::RasterTriangle& a, const rm::RasterTriangle& b) {
                return std::less<const rm::Texture*>()(a.texture, b.texture);
            });
            triangles = sorted_.data();
        }
        glUseProgram(program_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // Three vertices per triangle, none shared, so triangle i occupies vertices 3i..3i+2.
        vertices_.resize(count * 3);
        for (size_t i = 0; i < count; ++i) {
            uint32_t c = triangles[i].color;
            for (int k = 0; k < 3; ++k) {
                const rm::RasterVertex& s = triangles[i].v[k];
                // The face colour is 0xAARRGGBB: 0x80FF0000 gives r=255, g=0, b=0, a=128 on all
                // three vertices.
                vertices_[i * 3 + static_cast<size_t>(k)] = {s.x, s.y, s.z, s.w, s.u, s.v,
                    static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
                    static_cast<uint8_t>(c >> 24)};
            }
        }
        // The buffer is refilled with this batch on each draw() call.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                     vertices_.data(), GL_STREAM_DRAW);
        // One draw per run of triangles with the same texture.
        size_t start = 0;
        while (start < count) {
            const rm::Texture* texture = triangles[start].texture;
            // Sorted opaque triangles give one run per texture. Blended ones start a new run
            // wherever the texture changes in their far-to-near order.
            size_t end = start + 1;
            while (end < count && triangles[end].texture == texture) ++end;
            if (texture) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, textureId(*texture));
                // Filtering is set per run, since the same texture may be drawn with either
                // setting in different calls.
                GLint filter = linearFiltering ? GL_LINEAR : GL_NEAREST;
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
                glUniform1i(texturedLocation_, 1);
                glUniform1i(decalLocation_, texture->GetDecalTransparency() ? 1 : 0);
            } else {
                // A run without a texture shows its face colour alone.
                glUniform1i(texturedLocation_, 0);
                glUniform1i(decalLocation_, 0);
            }
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start * 3), static_cast<GLsizei>((end - start) * 3));
            start = end;
        }
        // Depth writing is left on for the next call, whichever kind it is.
        glDepthMask(GL_TRUE);
    }

    void readBack(const Rect& rect, const rm::RenderTarget& target) override {
        if (!bind()) return;
        // The rectangle is clipped to the picture. Nothing is read when it lies outside: x=−5,
        // width 10 reads columns 0..4.
        int x0 = std::max(0, rect.x), y0 = std::max(0, rect.y);
        int x1 = std::min(width_, rect.x + rect.width), y1 = std::min(height_, rect.y + rect.height);
        if (x0 >= x1 || y0 >= y1) return;
        int w = x1 - x0, h = y1 - y0;
        readPixels_.resize(static_cast<size_t>(w) * h);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // The bottom row of the top-down rectangle is GL row height_−y0−h. BGRA with 8_8_8_8_REV
        // gives each pixel as one 0xAARRGGBB value on any byte order.
        glReadPixels(x0, height_ - y0 - h, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, readPixels_.data());
        // GL's rows run bottom-up.
        flipped_.resize(readPixels_.size());
        // Row y of the result is GL row h−1−y, turning the bottom-up rows top-down.
        for (int y = 0; y < h; ++y)
            std::memcpy(&flipped_[static_cast<size_t>(y) * w], &readPixels_[static_cast<size_t>(h - 1 - y) * w],
                        static_cast<size_t>(w) * 4);
        rm::storeRows(target, {x0, y0, w, h}, flipped_.data(), w);
    }

    void readPicture(std::vector<uint32_t>& out) override {
        if (!bind()) return;
        readPixels_.resize(static_cast<size_t>(width_) * height_);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Each row is a whole number of 4-byte pixels, so alignment 4 adds no padding.
        glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, readPixels_.data());
        out.resize(readPixels_.size());
        for (int y = 0; y < height_; ++y)
            std::memcpy(&out[static_cast<size_t>(y) * width_], &readPixels_[static_cast<size_t>(height_ - 1 - y) * width_],
                        static_cast<size_t>(width_) * 4);
        // Alpha is not part of the picture.
        for (uint32_t& p : out) p &= 0xFFFFFFu;
    }

    std::string name() const override { return "OpenGL"; }

private:
    // Draws to the default framebuffer of whatever drawable showGlPicture made current. The whole
    // drawable is cleared to black first, and the picture goes into `area` alone. draw() leaves
    // scissor, depth, blend and culling on, so they are turned off here.
    void drawPicture(int index, bool linear, const Rect& area, int drawableWidth, int drawableHeight) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glViewport(0, 0, drawableWidth, drawableHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Same bottom-up flip as in draw(): the area's y is measured from the top of the drawable.
        glViewport(area.x, drawableHeight - area.y - area.height, area.width, area.height);
        glUseProgram(showProgram_);
        glBindVertexArray(showVao_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, colour_[index]);
        const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    // Fails before a successful begin(), since fbo_ is still 0. Every drawing and reading call
    // goes through here to reach the current picture.
    bool bind() {
        if (!fbo_[current_] || !context_.makeCurrent()) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_[current_]);
        return true;
    }
    void scissor(const Rect& r) {
        glEnable(GL_SCISSOR_TEST);
        // Same top-to-bottom flip as the viewport in draw().
        glScissor(r.x, height_ - r.y - r.height, r.width, r.height);
    }
    void releaseTarget() {
        for (int i = 0; i < kPictures; ++i) {
            if (fbo_[i]) glDeleteFramebuffers(1, &fbo_[i]);
            if (colour_[i]) glDeleteTextures(1, &colour_[i]);
            // Zeroed so that a later begin() or the destructor never deletes the same objects
            // twice.
            fbo_[i] = colour_[i] = 0;
        }
        if (depth_) glDeleteRenderbuffers(1, &depth_);
        depth_ = 0;
    }
    // Returns 0 when compilation fails; the compiler's log is not read.
    static GLuint compile(GLenum kind, const char* source) {
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    }
    static GLuint link(const char* vertexShader, const char* fragmentShader) {
        GLuint vs = compile(GL_VERTEX_SHADER, vertexShader), fs = compile(GL_FRAGMENT_SHADER, fragmentShader);
        if (!vs || !fs) {
            if (vs) glDeleteShader(vs);
            if (fs) glDeleteShader(fs);
            return 0;
        }
        GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        // The program keeps the linked code, so the shader objects can go whether or not the link
        // succeeded.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(program);
            return 0;
        }
        // Each program samples unit 0. The uniform stays set in the program, which is left in use.
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "image"), 0);
        return program;
    }
    // The cache is keyed by the texture's address. An entry is reused only while its version
    // matches; otherwise the same GL texture is filled again.
    GLuint textureId(const rm::Texture& texture) {
        auto it = textures_.find(&texture);
        if (it != textures_.end() && it->second.version == texture.version()) return it->second.id;
        if (it == textures_.end()) {
            // The copies of textures that are gone (a finished race's) are given back now
            // and then; a live texture keeps its copy, however long it goes unseen.
            if (textures_.size() >= sweepAt_) {
                // An entry stays while its owner still lives; one whose owner has expired gives
                // back its GL texture.
                for (auto e = textures_.begin(); e != textures_.end();) {
                    if (!e->second.owner.expired()) {
                        ++e;
                        continue;
                    }
                    glDeleteTextures(1, &e->second.id);
                    e = textures_.erase(e);
                }
                // The next sweep waits until the cache has doubled, at least 64 entries. With 100
                // entries of which 30 are dead, 70 remain and the next sweep comes at 140.
                sweepAt_ = std::max<size_t>(64, textures_.size() * 2);
            }
            Uploaded u;
            glGenTextures(1, &u.id);
            it = textures_.emplace(&texture, u).first;
        }
        // Versions are never given twice: a new texture at a dead one's address uploads afresh.
        it->second.owner = texture.weak_from_this();
        glBindTexture(GL_TEXTURE_2D, it->second.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The whole texture is uploaded whenever its version changes, texels read as 0xAARRGGBB
        // like the pictures.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, texture.texels().data());
        // Repeat wrapping makes coordinates outside 0..1 tile the texture.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        it->second.version = texture.version();
        return it->second.id;
    }

    // One uploaded copy: its GL name, the version it holds, and a weak reference that tells the
    // sweep whether the texture is gone.
    struct Uploaded {
        GLuint id = 0;
        uint64_t version = 0;
        std::weak_ptr<const rm::Object> owner;
    };
    GlContext context_;
    static constexpr int kPictures = 3;  // one for each buffer of a flip chain, one between steps
    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    GLuint showProgram_ = 0, showVao_ = 0;
    GLint texturedLocation_ = -1, decalLocation_ = -1;
    // Indexed by picture. fbo_[i] is zero until begin() succeeds, and bind() relies on that.
    GLuint fbo_[kPictures] = {}, colour_[kPictures] = {}, depth_ = 0;
    int current_ = 0;
    int width_ = 0, height_ = 0;
    bool windowRefused_ = false;
    std::unordered_map<const rm::Texture*, Uploaded> textures_;
    // Cache size at which the next new texture triggers a sweep.
    size_t sweepAt_ = 64;
    std::vector<Vertex> vertices_;
    std::vector<rm::RasterTriangle> sorted_;
    std::vector<uint32_t> readPixels_, flipped_;
};

// Shared by makeGlRasterizer and available(): `tried` is set by the first successful creation or
// by available()'s own attempt.
struct Probe {
    bool tried = false;
    bool available = false;
    std::string renderer;
};

Probe& probe() {
    static Probe p;
    return p;
}

}  // namespace

// A rasterizer that fails init is discarded and nullptr returned, with the reason left in
// g_failure.
std::unique_ptr<rm::Rasterizer> makeGlRasterizer() {
    auto r = std::make_unique<GlRasterizer>();
    if (!r->init()) return nullptr;
    Probe& p = probe();
    // Only a success is recorded here, reading the renderer from the context init() left current.
    // A failure leaves `tried` unset, so available() still makes its own attempt.
    if (!p.tried) {
        p.tried = true;
        p.available = true;
        const GLubyte* name = glGetString(GL_RENDERER);
        p.renderer = name ? reinterpret_cast<const char*>(name) : "OpenGL";
    }
    return r;
}

namespace {

class MachineOpenGl final : public OpenGlSupport {
public:
    // The first call makes a rasterizer and throws it away just to learn the outcome; later calls
    // return the remembered one.
    bool available() override {
        Probe& p = probe();
        if (!p.tried) {
            auto r = makeGlRasterizer();
            p.tried = true;
            p.available = r != nullptr;
            // Said once: the game draws its 3D in software from here on.
            if (!p.available)
                std::fprintf(stderr, "velmor: no OpenGL 3.3 (%s); drawing 3D with the software rasterizer\n",
                             g_failure.c_str());
        }
        return p.available;
    }
    std::string rendererName() override {
        // available() runs first so the probe has been tried; the name is empty when no context
        // could be made.
        available();
        return probe().renderer;
    }
};

}  // namespace

// One MachineOpenGl for the whole program, made on first use.
template <>
OpenGlSupport& Service<OpenGlSupport>::fallback() {
    static MachineOpenGl support;
    return support;
}

}  // namespace platform
