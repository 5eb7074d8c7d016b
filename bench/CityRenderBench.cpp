// The render side of a frame of play in City at 1280x720 offscreen, against the least any
// renderer could do with the same picture: a bare loop that uploads the same instance lists
// and issues the same instanced draws (a batch in the renderer's pieces, each handed to the
// driver as it goes) through the same shaders and meshes, with nothing else (no scene walk,
// no sky, no sprites, no UI). The world plays on between frames, untimed, so the renderer
// sees cars move and the HUD change as in play. Both sides wait for the picture to be
// finished, and are timed on the wall clock: with software GL the drawing happens on the
// driver's own threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "OffscreenWindow.h"
#include "menus/loadingscreen1.h"
#include "mission/startmission_QVD1.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/GameWindow.h"
#include "platform/render/GlProgram.h"
#include "platform/render/GlShaders.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkyCover.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double threadSeconds() {
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}
// Every thread's, the driver's among them: what the frame cost the cores, whatever the other
// work on the machine does to the wall clock.
double processSeconds() {
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// City loaded, its start button pressed and played until the level's loading panel has closed
// itself (it covers the whole screen for its first four seconds), then a second more: the
// picture is the street with the HUD, as the player sees it.
struct PlayedCity {
    std::unique_ptr<sb::GameWindow> window;
    sb::World world;
    // Not one of the world's systems: the world's frames run untimed without it, and the
    // benchmark draws when it times.
    std::unique_ptr<sb::Renderer> renderer;

    explicit PlayedCity(benchmark::State& state) {
        sb::setLogEcho(false);
        sb::Assets::setContentRoots({SHIFTBOT_GENERATED_CONTENT_DIR, SHIFTBOT_CONTENT_DIR});
        window = openOffscreenWindow(state);
        if (!window) return;
        sb::SceneManager& scenes = sb::SceneManager::of(world);
        if (!scenes.loadScene("City")) {
            state.SkipWithError(scenes.lastError().c_str());
            window.reset();
            return;
        }
        renderer = std::make_unique<sb::Renderer>(window->device());
        world.frame(kFrame);
        world.frame(kFrame);
        if (auto* start = world.findComponent<startmission_QVD1>()) start->StartMission();
        constexpr int kLongestLoading = 10 * 60;
        for (int i = 0; i < kLongestLoading && world.findComponent<loadingscreen1>(); ++i)
            world.frame(kFrame);
        if (world.findComponent<loadingscreen1>()) {
            state.SkipWithError("City's loading panel is still up");
            window.reset();
            return;
        }
        for (int i = 0; i < 60; ++i)
            world.frame(kFrame);
    }
    bool ok() const { return window != nullptr; }
};

void BM_CityRender(benchmark::State& state) {
    PlayedCity city(state);
    if (!city.ok()) return;
    double cpu = 0, allCpu = 0;
    double walks = 0, posed = 0, rebuiltBatches = 0, sky = 0;
    for (auto _ : state) {
        // The game's frame, then its render step; only the render step is timed.
        city.world.frame(kFrame);
        const auto start = Clock::now();
        const double cpuStart = threadSeconds();
        const double allStart = processSeconds();
        city.renderer->onRender(city.world);
        cpu += threadSeconds() - cpuStart;
        const sb::RenderQueue::Rebuilt& again = city.renderer->queue().rebuilt();
        walks += again.walked ? 1 : 0;
        posed += again.posed;
        rebuiltBatches += again.batches;
        sky += city.window->device().skyPixels();
        city.window->device().finish();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        allCpu += processSeconds() - allStart;
    }
    const sb::RenderStats& stats = city.renderer->stats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["batches"] = stats.batches;
    // What the main thread spends building and submitting the frame, before the wait.
    const auto frames = static_cast<double>(state.iterations());
    state.counters["submit_cpu_ms"] = benchmark::Counter(cpu * 1e3 / frames);
    state.counters["frame_cpu_ms"] = benchmark::Counter(allCpu * 1e3 / frames);
    // What the queue built again a frame: the share of frames that walked the scene, the
    // renderers whose pose was worked out again, the batches whose list was rebuilt.
    state.counters["queue_walks"] = benchmark::Counter(walks / frames);
    state.counters["posed"] = benchmark::Counter(posed / frames);
    state.counters["rebuilt_batches"] = benchmark::Counter(rebuiltBatches / frames);
    // The share of the picture the sky pass was drawn over.
    state.counters["sky_share"] = benchmark::Counter(
        sky / frames / (city.window->width() * static_cast<double>(city.window->height())));
}
BENCHMARK(BM_CityRender)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

// What working out where the sky can show costs the main thread, for the played city's frame.
void BM_CitySkyCover(benchmark::State& state) {
    PlayedCity city(state);
    if (!city.ok()) return;
    city.renderer->onRender(city.world);
    const sb::RenderQueue& queue = city.renderer->queue();
    sb::SkyCover cover;
    for (auto _ : state) {
        cover.build(queue.view(), queue.instances(), queue.batches());
        benchmark::DoNotOptimize(cover.rects().data());
    }
    state.counters["rects"] = static_cast<double>(cover.rects().size());
    state.counters["sky_share"] =
        cover.pixels() / (city.window->width() * static_cast<double>(city.window->height()));
}
BENCHMARK(BM_CitySkyCover)->Unit(benchmark::kMicrosecond);

// The same instance lists, drawn by the plainest loop GL allows.
class BareInstancedDraws {
  public:
    bool init(const sb::RenderQueue& queue, int width, int height, std::string& error) {
        // The renderer's own shader variants: flat meshes lit once a face, smooth ones a pixel
        // at a time, under the frame's light, with the fog where a batch reaches into it.
        view_ = queue.view();
        for (const bool fog : {false, true}) {
            for (const bool flat : {false, true}) {
                if (!programs_[fog][flat].build(
                        "mesh", sb::shaders::kMeshVertex, sb::shaders::kMeshFragment, false, error,
                        sb::shaders::meshDefines(view_.lit, view_.fog && fog, flat)))
                    return false;
            }
        }
        instances_ = queue.instances();
        batches_ = queue.batches();
        width_ = width;
        height_ = height;
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(2, rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "incomplete framebuffer";
            return false;
        }
        glGenBuffers(1, &instanceBuffer_);
        for (int i = 0; i < static_cast<int>(meshes_.size()); ++i) {
            const sb::MeshData& data =
                sb::primitiveMeshData(static_cast<sb::PrimitiveMesh>(i / sb::kMeshDetailLevels),
                                      i % sb::kMeshDetailLevels);
            Mesh& m = meshes_[static_cast<size_t>(i)];
            glGenVertexArrays(1, &m.vao);
            glGenBuffers(2, m.buffers);
            glBindVertexArray(m.vao);
            glBindBuffer(GL_ARRAY_BUFFER, m.buffers[0]);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(data.vertices.size() * sizeof(sb::MeshVertex)),
                         data.vertices.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.buffers[1]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                         data.indices.data(), GL_STATIC_DRAW);
            const auto stride = static_cast<GLsizei>(sizeof(sb::MeshVertex));
            glEnableVertexAttribArray(sb::shaders::kPosition);
            glVertexAttribPointer(sb::shaders::kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(sb::MeshVertex, position)));
            glEnableVertexAttribArray(sb::shaders::kNormal);
            glVertexAttribPointer(sb::shaders::kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(sb::MeshVertex, normal)));
            for (unsigned a = sb::shaders::kRow0; a <= sb::shaders::kEmission; ++a) {
                glEnableVertexAttribArray(a);
                glVertexAttribDivisor(a, 1);
            }
            m.indexCount = static_cast<GLsizei>(data.indices.size());
            m.flat = sb::hasFlatFaces(data);
        }
        glBindVertexArray(0);
        return glGetError() == GL_NO_ERROR;
    }
    ~BareInstancedDraws() {
        for (Mesh& m : meshes_) {
            glDeleteBuffers(2, m.buffers);
            glDeleteVertexArrays(1, &m.vao);
        }
        glDeleteBuffers(1, &instanceBuffer_);
        glDeleteRenderbuffers(2, rb_);
        glDeleteFramebuffers(1, &fbo_);
    }

    // One frame; the number of draw calls.
    int draw() {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, width_, height_);
        glDepthMask(GL_TRUE);
        glClearColor(view_.skyHorizon.x, view_.skyHorizon.y, view_.skyHorizon.z, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        for (const auto& variants : programs_) {
            for (const sb::GlProgram& program : variants) {
                program.use();
                glUniformMatrix4fv(program.uniform("uViewProjection"), 1, GL_FALSE,
                                   glm::value_ptr(view_.viewProjection));
                glUniform3fv(program.uniform("uCameraPosition"), 1,
                             glm::value_ptr(view_.cameraPosition));
                glUniform3fv(program.uniform("uLightDirection"), 1,
                             glm::value_ptr(view_.lightDirection));
                glUniform3fv(program.uniform("uLightColor"), 1, glm::value_ptr(view_.lightColor));
                glUniform3fv(program.uniform("uAmbient"), 1, glm::value_ptr(view_.ambient));
                glUniform3fv(program.uniform("uFogColor"), 1, glm::value_ptr(view_.fogColor));
                glUniform2f(program.uniform("uFogRange"), view_.fogStart, view_.fogEnd);
            }
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        const auto bytes = static_cast<GLsizeiptr>(instances_.size() * sizeof(sb::InstanceData));
        glBufferData(GL_ARRAY_BUFFER, bytes, instances_.data(), GL_STREAM_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(sb::InstanceData));
        int calls = 0;
        for (const sb::DrawBatch& b : batches_) {
            if (b.blended) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            const Mesh& m = meshes_[static_cast<size_t>(b.mesh) * sb::kMeshDetailLevels +
                                    b.detail % sb::kMeshDetailLevels];
            programs_[b.fogged][m.flat].use();
            glBindVertexArray(m.vao);
            glFrontFace(b.mirrored ? GL_CCW : GL_CW);
            // Handed to the driver in the renderer's pieces, so that its threads draw while
            // the rest is issued: the limit is the same work handed over as soon as it can be.
            const uint32_t piece = sb::RenderDevice::instancesPerDraw(b);
            for (uint32_t done = 0; done < b.count; done += piece) {
                const size_t base = (b.first + done) * sizeof(sb::InstanceData);
                auto attr = [&](unsigned slot, size_t offset) {
                    glVertexAttribPointer(slot, 4, GL_FLOAT, GL_FALSE, stride,
                                          reinterpret_cast<void*>(base + offset));
                };
                attr(sb::shaders::kRow0, offsetof(sb::InstanceData, row0));
                attr(sb::shaders::kRow1, offsetof(sb::InstanceData, row1));
                attr(sb::shaders::kRow2, offsetof(sb::InstanceData, row2));
                attr(sb::shaders::kColor, offsetof(sb::InstanceData, color));
                attr(sb::shaders::kEmission, offsetof(sb::InstanceData, emission));
                glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                        static_cast<GLsizei>(std::min(piece, b.count - done)));
                if (!b.blended) glFlush();
                ++calls;
            }
        }
        glBindVertexArray(0);
        return calls;
    }

  private:
    struct Mesh {
        GLuint vao = 0;
        GLuint buffers[2] = {0, 0};
        GLsizei indexCount = 0;
        bool flat = false;
    };
    sb::GlProgram programs_[2][2];  // [fogged][flat]
    sb::FrameView view_;
    std::vector<sb::InstanceData> instances_;
    std::vector<sb::DrawBatch> batches_;
    int width_ = 0, height_ = 0;
    GLuint fbo_ = 0, rb_[2] = {0, 0}, instanceBuffer_ = 0;
    std::array<Mesh, sb::kPrimitiveMeshCount * sb::kMeshDetailLevels> meshes_{};
};

void BM_CityInstancedDraws(benchmark::State& state) {
    PlayedCity city(state);
    if (!city.ok()) return;
    city.renderer->onRender(city.world);
    BareInstancedDraws bare;
    std::string error;
    if (!bare.init(city.renderer->queue(), city.window->width(), city.window->height(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int calls = bare.draw();
    city.window->device().finish();
    double allCpu = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double allStart = processSeconds();
        calls = bare.draw();
        city.window->device().finish();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        allCpu += processSeconds() - allStart;
    }
    state.counters["draw_calls"] = calls;
    state.counters["frame_cpu_ms"] =
        benchmark::Counter(allCpu * 1e3 / static_cast<double>(state.iterations()));
    state.counters["instances"] = static_cast<double>(city.renderer->queue().instances().size());
}
BENCHMARK(BM_CityInstancedDraws)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

}  // namespace
