/*
 * Carries scene requests from a name or build index to a switch of what the World shows. A
 * synchronous load builds its whole scene hidden first, then joins the unloads in one queue, which
 * runs at the end of the frame, or at once outside one. Asynchronous loads wait in a list of their
 * own, advance a little at each frame end and switch from there. Both ways end in the same
 * activation step, and a flag raised around it keeps requests made by a starting scene from
 * running inside the switch.
 */
#include "platform/content/SceneManager.h"

#include <algorithm>

#include "platform/content/SceneBuilder.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"

namespace sb {

SceneManager& SceneManager::of(World& world) {
    if (auto* m = world.system<SceneManager>()) return *m;
    return world.addSystem<SceneManager>(world);
}

SceneManager::SceneManager(World& world) : world_(world) {}

SceneManager::~SceneManager() {
    // Only the World destroys its systems, after it has freed every object.
    for (auto* list : {&queued_, &async_}) {
        for (auto& r : *list) {
            // A builder that still holds a hidden scene would otherwise discard it in its
            // destructor, reaching into objects the World has already freed. Unload requests have
            // no builder.
            if (r.builder) r.builder->forget();
        }
    }
}

void SceneManager::setBuildList(BuildList list) {
    buildList_ = std::move(list);
    haveBuildList_ = true;
}

const BuildList& SceneManager::buildList() {
    if (!haveBuildList_) {
        // Set before the read, so a missing or bad file is reported once and not again at every
        // lookup.
        haveBuildList_ = true;
        ContentError error;
        std::string unsafe;
        if (!BuildList::read(Assets::resolve("build.json", unsafe), "build.json", buildList_,
                             error))
            reportError(error.text());
    }
    return buildList_;
}

bool SceneManager::resolve(std::string_view name, Target& out) {
    int index = buildList().indexOf(name);
    if (index < 0) {
        reportError("scene \"" + std::string(name) + "\" is not in the build list");
        return false;
    }
    return resolve(index, out);
}

// Writes `out` only on success. On failure the reason is left in lastError_, which startAsync
// copies into the operation.
bool SceneManager::resolve(int buildIndex, Target& out) {
    const BuildList::Entry* e = buildList().at(buildIndex);
    if (!e) {
        reportError("no scene at build index " + std::to_string(buildIndex));
        return false;
    }
    if (e->file.empty()) {
        reportError("scene \"" + e->name + "\" (build index " + std::to_string(buildIndex) +
                    ") has no file in the build list yet");
        return false;
    }
    out = {e->file, e->name, buildIndex};
    return true;
}

bool SceneManager::loadScene(std::string_view name, LoadMode mode) {
    Target t;
    return resolve(name, t) && loadNow(t, mode);
}

bool SceneManager::loadScene(int buildIndex, LoadMode mode) {
    Target t;
    return resolve(buildIndex, t) && loadNow(t, mode);
}

bool SceneManager::loadSceneFile(const std::string& path, const std::string& name, int buildIndex,
                                 LoadMode mode) {
    return loadNow({path, name, buildIndex}, mode);
}

// Success means built and queued, not yet shown: inside a frame the old scenes stay until it ends.
// A failed build returns before anything is queued.
bool SceneManager::loadNow(const Target& t, LoadMode mode) {
    auto builder = std::make_unique<SceneBuilder>(world_, t.file, t.name, t.buildIndex);
    if (!builder->run()) {
        reportError(builder->error().text());
        return false;
    }
    Request r;
    r.builder = std::move(builder);
    r.mode = mode;
    queue(std::move(r));
    return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(std::string_view name,
                                                                 LoadMode mode) {
    Target t;
    bool found = resolve(name, t);
    return startAsync(t, found, std::string(name), mode);
}

std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(int buildIndex, LoadMode mode) {
    Target t;
    bool found = resolve(buildIndex, t);
    return startAsync(t, found, "#" + std::to_string(buildIndex), mode);
}

// Must directly follow the resolve() that set `found`, since a failed lookup takes its error text
// from lastError_. The caller then gets an operation that is already done and failed, never null.
std::shared_ptr<SceneLoadOperation> SceneManager::startAsync(const Target& t, bool found,
                                                             std::string name, LoadMode mode) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = found ? t.name : std::move(name);
    if (!found) {
        op->error_ = lastError_;
        op->done_ = true;
        return op;
    }
    Request r;
    r.builder = std::make_unique<SceneBuilder>(world_, t.file, t.name, t.buildIndex);
    r.mode = mode;
    r.op = op;
    async_.push_back(std::move(r));
    return op;
}

bool SceneManager::unloadScene(std::string_view name) {
    bool loaded = false;
    for (Scene* s : world_.scenes()) {
        if (s != &world_.keptScene() && s->name() == name) loaded = true;
    }
    if (!loaded) {
        reportError("unload: scene \"" + std::string(name) + "\" is not loaded");
        return false;
    }
    Request r;
    // Kept by name, not by pointer, because the scene may be gone by the time the request runs;
    // unloadNow then does nothing.
    r.unloadName = std::string(name);
    queue(std::move(r));
    return true;
}

int SceneManager::activeBuildIndex() const {
    Scene* s = world_.activeScene();
    return s ? s->buildIndex() : -1;
}

std::string SceneManager::activeSceneName() const {
    Scene* s = world_.activeScene();
    return s ? s->name() : std::string();
}

void SceneManager::queue(Request request) {
    queued_.push_back(std::move(request));
    // While a switch is running, a request from a starting scene's code must wait even outside a
    // frame, or runQueued would be entered again halfway through its loop.
    if (!world_.inFrame() && !switching_) {
        runQueued();
        return;
    }
    if (!flushQueued_) {
        flushQueued_ = true;
        world_.atEndOfFrame([this] {
            // Cleared before the run, so that a request made during it registers a callback of its
            // own instead of being left in the queue.
            flushQueued_ = false;
            runQueued();
        });
    }
}

void SceneManager::runQueued() {
    switching_ = true;
    // The loop works on its own list, as starting a scene may push to queued_.
    auto requests = std::move(queued_);
    queued_.clear();
    // A later single load replaces whatever was asked before it in the same frame; building
    // and starting the earlier scenes would only run their creation code for nothing.
    size_t first = 0;
    // Searches from the back for the last single load. For additive A, single B, unload C, single
    // D, additive E, `first` becomes 3 and only D and E run; the skipped builders discard their
    // hidden scenes when `requests` goes away. With no single load it stays 0 and all run.
    for (size_t i = requests.size(); i-- > 0;) {
        if (requests[i].builder && requests[i].mode == LoadMode::Single) {
            first = i;
            break;
        }
    }
    for (size_t i = first; i < requests.size(); ++i) {
        Request& r = requests[i];
        if (!r.builder) {
            unloadNow(r.unloadName);
        } else if (Scene* s = r.builder->takeScene()) {
            activate(*s, r.mode);
        }
    }
    switching_ = false;
}

// The scene is started last, so its creation code runs with the old scenes already unloaded and,
// for a single load, with itself active. An additive load leaves the active scene as it was.
void SceneManager::activate(Scene& scene, LoadMode mode) {
    if (mode == LoadMode::Single) {
        for (Scene* s : world_.scenes()) {
            if (s != &world_.keptScene()) world_.unloadScene(*s);
        }
    }
    world_.showScene(scene);
    if (mode == LoadMode::Single) world_.setActiveScene(&scene);
    world_.startScene(scene);
}

void SceneManager::unloadNow(const std::string& name) {
    // Searched from the back, so of several scenes with the same name the last one goes, one for
    // each request.
    auto scenes = world_.scenes();
    for (auto it = scenes.rbegin(); it != scenes.rend(); ++it) {
        if (*it != &world_.keptScene() && (*it)->name() == name) {
            world_.unloadScene(**it);
            return;
        }
    }
}

void SceneManager::onFrameEnd(World&) {
    // `i` moves on only past a request that stays; an erase brings the next one to the same index.
    // The budget is spent per request, so two loads in progress do twice the work in a frame.
    for (size_t i = 0; i < async_.size();) {
        Request& r = async_[i];
        if (!r.builder->finished()) r.builder->step(asyncBudget_);
        SceneLoadOperation& op = *r.op;
        // Scaled so that a finished build reads 0.9 and a half-done one 0.45; the rest comes only
        // with the switch.
        op.progress_ = std::min(SceneLoadOperation::kHeldProgress,
                                r.builder->progress() * SceneLoadOperation::kHeldProgress);
        if (!r.builder->finished()) {
            ++i;
            continue;
        }
        if (!r.builder->ok()) {
            op.error_ = r.builder->error().text();
            op.done_ = true;
            reportError(op.error_);
            async_.erase(async_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A held scene stays built and hidden, and the flag is looked at again at the next frame
        // end.
        if (!op.allow_) {
            ++i;
            continue;
        }
        // Out of the list first: the new scene's creation code may start another load.
        Request ready = std::move(r);
        async_.erase(async_.begin() + static_cast<std::ptrdiff_t>(i));
        switching_ = true;
        activate(*ready.builder->takeScene(), ready.mode);
        switching_ = false;
        // Set after activation, so isDone() turns true only once the scene has been started.
        op.progress_ = 1.0f;
        op.done_ = true;
    }
}

void SceneManager::reportError(const std::string& message) {
    // A later success does not clear this, so it is meaningful only right after a failure.
    lastError_ = message;
    logf("scene load failed: {}", message);
}

}  // namespace sb
