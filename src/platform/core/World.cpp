/*
 * Runs a world of scenes, objects and components one frame at a time. frame() advances the clocks,
 * starts newly enabled components, runs the fixed physics steps, the frame callbacks, the timers
 * and the after-frame callbacks, then frees what was destroyed and lets the systems finish.
 * Destruction through destroy() has two stages: marking, which makes passes and lookups skip the
 * target, and freeing, which runs the closing callbacks and clears the raw pointers kept in lists,
 * calls and sequences. Cloning builds an inactive copy first and copies fields once all pairs are
 * known. Lookups by tag and by type use indexes that are rebuilt on demand when their change
 * stamps are out of date.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace sb {

using CallKey = std::array<unsigned char, 16>;

namespace {
// Objects with this tag stay out of tagIndex_, so a lookup of it has to walk the scenes.
constexpr std::string_view kUntagged = "Untagged";
}  // namespace

// Held by unique_ptr, so a reference to one survives growth of calls_. The owner is a raw pointer:
// forgetComponent must erase the record before the component is freed.
struct World::DelayedCall {
    Component* owner;
    CallKey key;
    std::function<void()> fn;
    // Measured on the scaled clock, time_.time.
    double due;
    float period;   // < 0: once
    int64_t frame;  // scheduled in this frame: runs from the next one on
    bool cancelled = false;
};

// One live coroutine and what it waits for. An empty handle means the frame is already destroyed
// and the record may be erased.
struct World::SequenceRecord {
    Sequence::Handle handle;
    Component* owner;
    WaitKind kind = WaitKind::NextFrame;
    double due = 0;
    int64_t frame = 0;
    bool cancelled = false;
    // Set while resume() is on the stack. A coroutine may be destroyed only while suspended, so
    // cleanup must leave a running one alone and just mark it cancelled.
    bool running = false;
};

namespace {
// Waits that end within this much of the due time count as due: frame times summed in
// floating point land a hair on either side of round numbers.
constexpr double kDueEpsilon = 1e-6;

// These values index lists_, Component::slots_ and kListBits alike, so the order of kListBits must
// match.
enum ListIndex { kFrameList = 0, kAfterFrameList = 1, kPhysicsList = 2 };
constexpr uint8_t kListBits[3] = {kFrameCallback, kAfterFrameCallback, kPhysicsCallback};
}  // namespace

// The kept scene is held apart from scenes_ and hidden_ and is marked running from the start.
World::World(uint64_t seed) : random_(seed), kept_(std::make_unique<Scene>(*this, "Kept", -1)) {
    kept_->running_ = true;
}

World::~World() {
    // Tear down without callbacks into half-destroyed systems: components first, then systems.
    for (auto& rec : sequences_) {
        // Handles do not free their coroutine frames by themselves. This happens while the
        // components still exist, since a frame's locals may point to them.
        if (rec->handle) rec->handle.destroy();
    }
    sequences_.clear();
    calls_.clear();
    for (auto& o : objects_)
        o->destroyed_ = true;
    objects_.clear();
    systems_.clear();
}

// Takes effect at the next frame(), where deltaTime is worked out. A scale of 0 stops scaled time,
// and with it physics steps and scaled waits, while real-time waits go on.
void World::setTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0) {
        SB_ASSERT(false, "time scale must be finite and not negative");
        scale = 0;
    }
    time_.timeScale = scale;
}

void World::frame(float dt) {
    // A bad frame time becomes an empty frame: the counter and the callbacks still run, but the
    // clocks built from dt stand still.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    inFrame_ = true;
    float unscaled = std::min(dt, Time::kMaxFrameTime);

    // The time scale is applied here and nowhere else.
    time_.frameCount++;
    time_.unscaledDeltaTime = unscaled;
    time_.unscaledTime += unscaled;
    // Without a clock installed, real time is the sum of the capped frame times, which makes it
    // repeatable for a given series of dt values.
    time_.realTime = realClock_ ? realClock_() : time_.realTime + unscaled;
    time_.deltaTime = unscaled * time_.timeScale;
    time_.time += time_.deltaTime;

    // By index: a callback may add a system (the first use of a service) while this runs.
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->onFrameBegin(*this);
    // Before physics, so that a component enabled since the last frame has had onStart by its
    // first physics step.
    runPendingStarts();

    accumulator_ += time_.deltaTime;
    int steps = 0;
    const float frameDelta = time_.deltaTime;
    // With a fixed step of 0.02 and 0.05 accumulated, two steps run and 0.01 is carried over. The
    // epsilon lets a step run when rounding leaves the sum a hair short, which can push the
    // accumulator just below zero; it is reset to 0 after the loop.
    while (accumulator_ + kDueEpsilon >= time_.fixedDeltaTime &&
           steps < Time::kMaxPhysicsStepsPerFrame) {
        accumulator_ -= time_.fixedDeltaTime;
        ++steps;
        time_.inPhysicsStep = true;
        // Inside a step deltaTime reads as the fixed step, so the same component code works in
        // both passes. The frame's own value is put back after each step.
        time_.deltaTime = time_.fixedDeltaTime;
        runPass(kPhysicsList, &Component::onPhysicsStep);
        for (size_t i = 0; i < systems_.size(); ++i)
            systems_[i]->onSimulate(*this, time_.fixedDeltaTime);
        time_.inPhysicsStep = false;
        time_.deltaTime = frameDelta;
    }
    // A slow frame drops the physics time it could not catch up on, rather than spiralling.
    if (steps == Time::kMaxPhysicsStepsPerFrame || accumulator_ < 0) accumulator_ = 0;

    // Picks up components enabled by the physics callbacks, so they join this frame's onFrame
    // pass.
    runPendingStarts();
    runPass(kFrameList, &Component::onFrame);
    // Timers run between the two passes, so onAfterFrame sees the effects of delayed calls and
    // resumed sequences.
    runTimers();
    runPass(kAfterFrameList, &Component::onAfterFrame);

    flushDestroyQueue();
    // Done here because no pass is walking the lists. holes_ counts all three lists but is
    // compared with the frame list alone: 20 holes compact a frame list of 79 entries, not one of
    // 80. Above 64 holes it happens whatever the size.
    if (holes_ > 64 || (holes_ > 0 && holes_ * 4 > static_cast<int>(lists_[0].size())))
        compactLists();
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->onChangesDone(*this);
    // End-of-frame actions may queue more (a scene switch that loads another).
    auto actions = std::move(endOfFrame_);
    // Leaves the member empty for certain after the move. Actions queued by the ones running below
    // land in it and wait for the next frame.
    endOfFrame_.clear();
    for (auto& a : actions)
        a();
    flushDestroyQueue();
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->onFrameEnd(*this);
    // A second round, because the end-of-frame actions, the flush and onFrameEnd may have changed
    // things since the first; rendering follows with those changes taken in.
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->onChangesDone(*this);
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->onRender(*this);
    inFrame_ = false;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void World::activateComponent(Component& c) {
    // The order is onCreate once in a lifetime, then onEnable, then onStart later from
    // runPendingStarts. Each flag is set before its callback runs, so a nested activation from
    // inside the callback does not repeat it.
    if (c.destroyed_) return;
    if (!c.created_) {
        c.created_ = true;
        invokeGuarded(c, &Component::onCreate);
        // onCreate may have destroyed the component or switched its object off; enabling it then
        // would leave it in the pass lists while inactive.
        if (c.destroyed_ || !c.object_->activeInTree()) return;
    }
    if (c.isEnabled() && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        listAdd(c);
        if (!c.started_) pendingStart_.push_back(&c);
        invokeGuarded(c, &Component::onEnable);
    }
}

// Does nothing unless the component was enabled through activateComponent, which keeps onEnable
// and onDisable paired. A waiting entry in pendingStart_ is left there, and runPendingStarts drops
// it if the component is still inactive.
void World::deactivateComponent(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    listRemove(c);
    invokeGuarded(c, &Component::onDisable);
}

// A slot below zero means "not in this list", so adding twice has no effect. New entries go to the
// end, beyond the range a running pass has fixed for itself.
void World::listAdd(Component& c) {
    for (int i = 0; i < 3; ++i) {
        if ((c.callbacks_ & kListBits[i]) && c.slots_[i] < 0) {
            c.slots_[i] = static_cast<int>(lists_[i].size());
            lists_[i].push_back(&c);
        }
    }
}

// Leaves a null hole instead of erasing: a pass may be walking the list, and the slots stored in
// other components must stay right. compactLists closes the holes later.
void World::listRemove(Component& c) {
    for (int i = 0; i < 3; ++i) {
        if (c.slots_[i] >= 0) {
            lists_[i][static_cast<size_t>(c.slots_[i])] = nullptr;
            c.slots_[i] = -1;
            ++holes_;
        }
    }
}

// Closes holes in place and keeps the call order: [A, null, B] becomes [A, B] and B's slot goes
// from 2 to 1. Must not run during a pass, which would then skip or repeat components.
void World::compactLists() {
    for (int i = 0; i < 3; ++i) {
        auto& list = lists_[i];
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (Component* c = list[r]) {
                c->slots_[i] = static_cast<int>(w);
                list[w++] = c;
            }
        }
        list.resize(w);
    }
    holes_ = 0;
}

// Counts the enabled components that take the frame callback, not all components. It walks the
// list each time because holes make its size too large.
int World::behaviourCount() const {
    int n = 0;
    for (Component* c : lists_[kFrameList])
        n += c != nullptr;
    return n;
}

void World::invokeGuarded(Component& c, void (Component::*fn)()) {
    // One component's fault must not stop the others: log it and carry on, as the game did.
    try {
        (c.*fn)();
    } catch (const std::exception& e) {
        logf("error in {}: {}", c.describe(), e.what());
    }
}

// The queue is taken whole, so a component enabled by some onStart goes into the fresh queue and
// starts at the next call. One that was disabled and enabled again before starting may be queued
// twice; started_ lets it through once.
void World::runPendingStarts() {
    if (pendingStart_.empty()) return;
    auto pending = std::move(pendingStart_);
    pendingStart_.clear();
    for (Component* c : pending) {
        // Pointers stay valid within a frame: objects are freed only at its end.
        if (c->started_ || c->destroyed_) continue;
        if (!c->isActiveAndEnabled()) continue;  // queued again when it is enabled
        c->started_ = true;
        invokeGuarded(*c, &Component::onStart);
    }
}

// Walks by index up to the size at entry: callbacks may append and make the vector reallocate, and
// the newcomers wait for the next pass. The started_ test ensures that no pass callback comes
// before onStart.
void World::runPass(int list, void (Component::*fn)()) {
    auto& l = lists_[list];
    const size_t n = l.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = l[i];
        if (!c || !c->started_ || c->destroyed_) continue;
        try {
            (c->*fn)();
        } catch (const std::exception& e) {
            logf("error in {}: {}", c->describe(), e.what());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Delayed calls and timed sequences

void World::scheduleCall(Component& owner, CallKey key, std::function<void()> fn, float delay,
                         float period) {
    // A refused delay counts as 0, which still means the next frame at the earliest.
    if (!std::isfinite(delay) || delay < 0) {
        SB_ASSERT(false, "negative or non-finite delay on " + owner.describe());
        delay = 0;
    }
    // A negative period means a single call and is let through. A period of 0 would never move the
    // due time on, hence the lower bound.
    if (period >= 0 && (!std::isfinite(period) || period < 1e-4f)) {
        SB_ASSERT(false, "repeat period too small on " + owner.describe());
        period = 1e-4f;
    }
    // The due time is on the scaled clock, so a call waits longer when time is slowed. The frame
    // number keeps a call with no delay from running in the frame that scheduled it.
    calls_.push_back(std::make_unique<DelayedCall>(
        DelayedCall{&owner, key, std::move(fn), time_.time + delay, period, time_.frameCount}));
}

// A null key cancels all calls of the owner. Entries are only marked, since this may be called
// from a delayed call while runTimers is walking calls_; the sweep after that loop erases them.
void World::cancelCalls(Component& owner, const CallKey* key) {
    for (auto& c : calls_) {
        if (c->owner == &owner && (!key || c->key == *key)) c->cancelled = true;
    }
}

// A single call is marked cancelled before its function runs, so asked from inside that function
// this reports false unless the call was scheduled anew.
bool World::hasCall(const Component& owner, const CallKey& key) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const auto& c) {
        return c->owner == &owner && !c->cancelled && c->key == key;
    });
}

// Takes over the coroutine and runs it at once, up to its first wait, before returning.
void World::startSequence(Component& owner, Sequence seq) {
    Sequence::Handle h = seq.release();
    if (!h) return;
    // The handle was released above, so the frame has to be destroyed here or it would leak.
    if (owner.destroyed_ || !owner.object_->activeInTree()) {
        SB_ASSERT(false, "sequence started on inactive " + owner.describe());
        h.destroy();
        return;
    }
    auto rec = std::make_unique<SequenceRecord>();
    rec->handle = h;
    rec->owner = &owner;
    // Both promise fields must be set before the first resume, because await_suspend uses them to
    // find the record. The record's address holds even if the body starts further sequences and
    // sequences_ grows.
    h.promise().world = this;
    SequenceRecord& r = *rec;
    sequences_.push_back(std::move(rec));
    h.promise().record = static_cast<int>(sequences_.size() - 1);
    resumeSequence(r);
}

// The sole place that resumes a sequence. The body may cancel its own record or destroy its owner,
// and `running` makes those paths put off destroying the frame.
void World::resumeSequence(SequenceRecord& rec) {
    rec.running = true;
    rec.handle.resume();
    rec.running = false;
    // A finished coroutine is destroyed right away. The emptied handle is what the next sweep
    // looks for when it erases the record.
    if (rec.handle.done()) {
        rec.handle.destroy();
        rec.handle = {};
        rec.cancelled = true;
    }
}

// Marks without freeing, as a sequence may stop itself. The frames go in the sweep at the end of
// runTimers.
void World::stopSequences(Component& owner) {
    for (auto& rec : sequences_) {
        if (rec->owner == &owner) rec->cancelled = true;
    }
}

// Writes down what the sequence waits for; resuming it is left to runTimers.
void Wait::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    World& w = *p.world;
    // Records may have moved; find ours by handle (the index is a hint).
    World::SequenceRecord* rec = nullptr;
    // Erasing finished records shifts the later ones down, so the stored index counts only if the
    // handle there matches. Otherwise a search finds the record and renews the index.
    if (p.record >= 0 && static_cast<size_t>(p.record) < w.sequences_.size() &&
        w.sequences_[static_cast<size_t>(p.record)]->handle == h) {
        rec = w.sequences_[static_cast<size_t>(p.record)].get();
    } else {
        for (size_t i = 0; i < w.sequences_.size(); ++i) {
            if (w.sequences_[i]->handle == h) {
                rec = w.sequences_[i].get();
                p.record = static_cast<int>(i);
                break;
            }
        }
    }
    if (!rec) return;
    // Zero, negative and non-finite waits all become 0 and so end in the next frame.
    float s = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
    rec->kind = kind;
    // runTimers skips records stamped with the current frame, so a sequence that waits again is
    // not resumed a second time in the same frame.
    rec->frame = w.time_.frameCount;
    // Real waits follow realTime, the others scaled time: a scaled wait of 2 seconds at a time
    // scale of 0.5 lasts about 4 real seconds. A NextFrame wait ignores the due time.
    rec->due = kind == WaitKind::Real ? w.time_.realTime + s : w.time_.time + s;
}

// The language calls this from within a handler, so the bare throw brings the exception back to be
// sorted by type. Swallowing it sends the coroutine to its final suspend point, ending this
// sequence without disturbing the caller of resume().
void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        logf("error in sequence: {}", e.what());
    } catch (...) {
        log("error in sequence");
    }
}

void World::runTimers() {
    // Delayed destroys first, so a call due in the same frame already sees the object going.
    for (auto& d : delayedDestroys_) {
        // The reference is emptied once handled, and the sweep below drops empty ones, including
        // those whose object was already gone.
        if (d.object && time_.time + kDueEpsilon >= d.due) {
            markDestroyed(*d.object);
            d.object.reset();
        }
    }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.object; });

    // The count is fixed here, so calls scheduled by the functions below are not visited in this
    // round.
    const size_t nCalls = calls_.size();
    for (size_t i = 0; i < nCalls; ++i) {
        DelayedCall& c = *calls_[i];
        if (c.cancelled || c.frame >= time_.frameCount || c.owner->destroyed_) continue;
        if (time_.time + kDueEpsilon < c.due) continue;
        if (c.period >= 0) {
            // Counted from the old due time, so repeats do not drift: due at 1.0 with a period of
            // 0.5 and run at 1.1, the next is due at 1.5, not 1.6. After a long frame, missed
            // repeats catch up one per frame.
            c.due += c.period;
        } else {
            c.cancelled = true;
        }
        auto fn = c.fn;  // the call may schedule more and grow calls_
        try {
            fn();
        } catch (const std::exception& e) {
            logf("error in delayed call of {}: {}", c.owner->describe(), e.what());
        }
    }
    std::erase_if(calls_, [](const auto& c) { return c->cancelled; });

    const size_t nSeq = sequences_.size();
    for (size_t i = 0; i < nSeq; ++i) {
        SequenceRecord& r = *sequences_[i];
        if (r.cancelled || r.frame >= time_.frameCount) continue;
        // A NextFrame wait is over as soon as the frame test above passes; the other two compare
        // with their own clock.
        bool due =
            r.kind == WaitKind::NextFrame ||
            (r.kind == WaitKind::Scaled ? time_.time : time_.realTime) + kDueEpsilon >= r.due;
        if (due) resumeSequence(r);
    }
    for (auto& r : sequences_) {
        // Frees sequences that were cancelled but never reached their end. Destroying the frame
        // also runs the destructors of its locals.
        if (r->cancelled && !r->running && r->handle) {
            r->handle.destroy();
            r->handle = {};
        }
    }
    std::erase_if(sequences_, [](const auto& r) { return !r->handle; });
}

// ---------------------------------------------------------------------------------------------
// Scenes and objects

Scene& World::createScene(std::string name, int buildIndex) {
    scenes_.push_back(std::make_unique<Scene>(*this, std::move(name), buildIndex));
    structureChanged();
    // The first scene becomes the active one, which is where createObject puts objects without a
    // parent.
    if (!activeScene_) activeScene_ = scenes_.back().get();
    return *scenes_.back();
}

// A hidden scene is absent from scenes(), so the walks and lookups here do not see its objects
// until showScene moves it over. That is why the structure stamp stays as it is.
Scene& World::createHiddenScene(std::string name, int buildIndex) {
    hidden_.push_back(std::make_unique<Scene>(*this, std::move(name), buildIndex));
    return *hidden_.back();
}

// Only ownership moves from one list to the other, so references to the scene stay valid. A scene
// that is not hidden is ignored.
void World::showScene(Scene& scene) {
    auto it = std::find_if(hidden_.begin(), hidden_.end(),
                           [&](const auto& s) { return s.get() == &scene; });
    if (it == hidden_.end()) return;
    scenes_.push_back(std::move(*it));
    hidden_.erase(it);
    structureChanged();
    if (!activeScene_) activeScene_ = &scene;
}

// Frees a hidden scene at once instead of through the queues. The unloading_ flag set below keeps
// destroyNow from erasing each root from roots_ one by one.
void World::discardScene(Scene& scene) {
    auto it = std::find_if(hidden_.begin(), hidden_.end(),
                           [&](const auto& s) { return s.get() == &scene; });
    if (it == hidden_.end()) {
        SB_ASSERT(false, "discardScene on a scene that is not hidden: " + scene.name());
        return;
    }
    scene.unloading_ = true;
    auto roots = scene.roots_;
    for (SceneObject* r : roots) {
        if (r->destroyed_) continue;
        markDestroyed(*r);
        // Relies on markDestroyed adding exactly one entry, at the back. The skip of already
        // marked roots above matters: nothing would have been added for them, and this would
        // remove someone else's entry.
        destroyQueue_.pop_back();  // freed here and now, not with the frame's queue
    }
    // Must come before the freeing: forgetComponent does not search this queue for components
    // already marked destroyed, and would leave dangling pointers in it.
    std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
    for (SceneObject* r : roots)
        destroyNow(*r);
    hidden_.erase(it);
    structureChanged();
}

// Works once per scene. The roots are copied because callbacks set off by a refresh may add or
// remove roots.
void World::startScene(Scene& scene) {
    if (scene.running_) return;
    scene.running_ = true;
    auto roots = scene.roots_;
    for (SceneObject* r : roots)
        r->refreshActiveInTree();
}

// The kept scene is never unloaded. For others the objects go first, then the scene itself,
// whichever list holds it.
void World::unloadScene(Scene& scene) {
    if (&scene == kept_.get()) return;
    scene.unloading_ = true;
    auto roots = scene.roots_;
    for (SceneObject* r : roots)
        markDestroyed(*r);
    // Empties the shared queues, so objects and components of other scenes that were waiting to be
    // freed go now as well.
    flushDestroyQueue();
    if (activeScene_ == &scene) activeScene_ = nullptr;
    std::erase_if(scenes_, [&](const auto& s) { return s.get() == &scene; });
    std::erase_if(hidden_, [&](const auto& s) { return s.get() == &scene; });
    structureChanged();
    // The most recently added of the remaining scenes takes over. With none left, the next
    // createObject makes a new one.
    if (!activeScene_ && !scenes_.empty()) activeScene_ = scenes_.back().get();
}

// The kept scene comes last, so lookups reach its objects after those of the loaded scenes. Hidden
// scenes are left out.
std::vector<Scene*> World::scenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_)
        out.push_back(s.get());
    out.push_back(kept_.get());
    return out;
}

// Acts on the root of the object's tree, so parents and siblings move along with it. Calling it
// again for the same tree does nothing.
void World::keepAcrossLoads(SceneObject& object) {
    SceneObject* root = &object.transform().root().object();
    if (root->scene_ == kept_.get()) return;
    if (root->scene_) std::erase(root->scene_->roots_, root);
    root->setScene(kept_.get());
    kept_->roots_.push_back(root);
    structureChanged();
    root->refreshActiveInTree();
}

SceneObject& World::createObject(std::string name, Transform* parent) {
    if (parent) return createObjectIn(*parent->object().scene_, std::move(name), parent);
    // createScene also makes the new scene active, so activeScene_ is set on the next line.
    if (!activeScene_) createScene("Untitled", -1);
    return createObjectIn(*activeScene_, std::move(name), nullptr);
}

// The arena is fetched before the destructor runs, because the object can no longer be asked for
// its world afterwards.
void World::ObjectDelete::operator()(SceneObject* o) const noexcept {
    SmallObjectArena& arena = o->world().objectArena_;
    o->~SceneObject();
    arena.deallocate(o, sizeof(SceneObject));
}

SceneObject& World::createObjectIn(Scene& scene, std::string name, Transform* parent) {
    static_assert(alignof(SceneObject) <= SmallObjectArena::kGranule);
    void* mem = objectArena_.allocate(sizeof(SceneObject));
    std::unique_ptr<SceneObject, ObjectDelete> obj;
    // Until the constructor succeeds no deleter owns the block, so a throw has to hand it back
    // here.
    try {
        obj.reset(new (mem) SceneObject(*this, std::move(name)));
    } catch (...) {
        objectArena_.deallocate(mem, sizeof(SceneObject));
        throw;
    }
    SceneObject& o = *obj;
    // The object's position in objects_, which destroyNow uses to remove it without a search.
    // Whatever reorders the pool must keep it right.
    o.poolIndex_ = objects_.size();
    objects_.push_back(std::move(obj));
    // A new object has no components yet and no tag: no lookup index needs it until it is
    // given one or the other.
    if (parent) {
        // The parent's scene wins over the `scene` argument, so a child is always in the same
        // scene as its parent.
        o.scene_ = parent->object().scene_;
        o.transform_.parent_ = parent;
        parent->children_.push_back(&o);
    } else {
        o.scene_ = &scene;
        scene.roots_.push_back(&o);
    }
    o.refreshActiveInTree();
    return o;
}

// The delay runs on scaled time. With no delay the object is marked at once, but its memory stays
// until a flush.
void World::destroy(SceneObject& object, float delay) {
    if (!std::isfinite(delay) || delay < 0) {
        SB_ASSERT(false, "negative destroy delay on " + object.describe());
        delay = 0;
    }
    if (delay > 0) {
        // Held as a Ref, not a pointer, since the object may be freed by other means before the
        // time is up.
        delayedDestroys_.push_back({Ref<SceneObject>(&object), time_.time + delay});
    } else {
        markDestroyed(object);
    }
}

// The mark takes the component out of passes and lookups now; onDisable, onDestroy and the freeing
// wait for the flush. A second call does nothing.
void World::destroy(Component& component) {
    if (component.destroyed_) return;
    component.destroyed_ = true;
    componentDestroyQueue_.push_back(Ref<Component>(&component));
}

// Only the top object is queued, because destroyNow frees the subtree with it. An object already
// marked is not queued again.
void World::markDestroyed(SceneObject& o) {
    if (o.destroyed_) return;
    activationChanged();
    destroyQueue_.push_back(Ref<SceneObject>(&o));
    // Mark the whole subtree so every pass skips it for the rest of the frame.
    std::function<void(SceneObject&)> mark = [&](SceneObject& x) {
        x.destroyed_ = true;
        for (auto& c : x.components_)
            c->destroyed_ = true;
        for (SceneObject* ch : x.transform_.children())
            mark(*ch);
    };
    mark(o);
}

void World::flushDestroyQueue() {
    // Loops because onDisable and onDestroy may destroy more, which lands in the emptied queues.
    // An entry whose target went along with an earlier one yields null and is passed over.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        // Everything about to be freed is marked; one sweep here instead of a search of the
        // start queue per component keeps unloading a large scene linear.
        std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& ref : comps) {
            if (Component* c = ref.get()) destroyComponentNow(*c);
        }
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : objs) {
            if (SceneObject* o = ref.get()) destroyNow(*o);
        }
    }
}

// Removes the raw pointers to the component from the pass lists, calls, sequences and start queue.
// It has to run before the component is freed.
void World::forgetComponent(Component& c) {
    listRemove(c);
    for (auto& call : calls_) {
        if (call->owner == &c) call->cancelled = true;
    }
    for (auto& rec : sequences_) {
        // A sequence that is on the stack right now, such as one that destroyed its own owner,
        // keeps its frame and record until it suspends or ends.
        if (rec->owner == &c && rec->handle) {
            rec->cancelled = true;
            if (!rec->running) {
                rec->handle.destroy();
                rec->handle = {};
            }
        }
    }
    std::erase_if(sequences_, [](const auto& r) { return !r->handle; });
    std::erase_if(calls_, [&](const auto& call) { return call->owner == &c; });
    // Marked components were already swept from this queue by the caller, so the search is spent
    // on unmarked ones alone.
    if (!c.destroyed_) std::erase(pendingStart_, &c);
}

// onDisable runs only if onEnable did, and onDestroy only if onCreate did.
void World::destroyComponentNow(Component& c) {
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        invokeGuarded(c, &Component::onDisable);
    }
    if (c.created_) invokeGuarded(c, &Component::onDestroy);
    forgetComponent(c);
    auto& comps = c.object_->components_;
    // Must precede the erase: it reads the component's class and drops it as that class's sample.
    // After the erase `c` is gone and may not be touched.
    componentsChanged(c, false);
    std::erase_if(comps, [&](const auto& p) { return p.get() == &c; });
    // Whoever keeps a view of what is shown (the render queue's renderers) must not reach
    // for a component that is gone.
    activationChanged();
}

// Three stages: callbacks from the top down, unlinking from the parent or scene, then freeing from
// the bottom up.
void World::destroyNow(SceneObject& o) {
    // Callbacks first, over the whole subtree, while every object is still in place.
    std::function<void(SceneObject&)> callbacks = [&](SceneObject& x) {
        for (auto& c : x.components_) {
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                invokeGuarded(*c, &Component::onDisable);
            }
        }
        for (auto& c : x.components_) {
            if (c->created_) invokeGuarded(*c, &Component::onDestroy);
            forgetComponent(*c);
        }
        auto children = x.transform_.children();
        for (SceneObject* ch : children)
            callbacks(*ch);
    };
    callbacks(o);

    if (Transform* parent = o.transform_.parent()) {
        std::erase(parent->children_, &o);
    } else if (o.scene_ && !o.scene_->unloading_) {
        // A scene being unloaded drops all its roots at once.
        std::erase(o.scene_->roots_, &o);
    }
    // Free bottom-up: swap-and-pop in the pool.
    std::function<void(SceneObject&)> free = [&](SceneObject& x) {
        // A copy, as each child freed below must not disturb the loop. The list itself is then
        // cleared so the object holds no pointers to freed children when its destructor runs.
        auto children = x.transform_.children();
        for (SceneObject* ch : children)
            free(*ch);
        x.transform_.children_.clear();
        size_t idx = x.poolIndex_;
        // Freeing index 2 of 5 swaps the last object into place 2, corrects its poolIndex_ to 2
        // and pops the freed one off the end. This keeps removal constant in cost but does not
        // keep the pool's order.
        if (idx != objects_.size() - 1) {
            std::swap(objects_[idx], objects_.back());
            objects_[idx]->poolIndex_ = idx;
        }
        objects_.pop_back();
    };
    // Has to come before the freeing, because it walks the tree and reads the class of each
    // component.
    objectsFreed(o);
    free(o);
}

// Copies the tree's shape, poses and components, and notes each pair. Field values are left to
// cloneRoot: a field may refer to an object further on in the tree, whose copy does not exist yet.
void World::cloneInto(const SceneObject& from, SceneObject& to, CloneMap& map,
                      std::vector<std::pair<const Component*, Component*>>& pairs) {
    map.add(&from, &to);
    to.tag_ = from.tag_;
    // A copy without a tag leaves every tag list as it was (as a new object does): spawning a
    // building's rubble does not cost a walk of the whole city at the next lookup by tag.
    if (to.tag_ != kUntagged) tagsChanged();
    to.layer_ = from.layer_;
    to.transform_.setLocalPosition(from.transform_.localPosition());
    to.transform_.setLocalRotation(from.transform_.localRotation());
    to.transform_.setLocalScale(from.transform_.localScale());
    to.components_.reserve(to.components_.size() + from.components_.size());
    to.transform_.children_.reserve(to.transform_.children_.size() +
                                    from.transform_.children_.size());
    for (auto& c : from.components_) {
        if (c->destroyed_) continue;
        // Without a registered way to create it the component is left out, and neither the map nor
        // the pairs know of it.
        if (!c->type_ || !c->type_->create) {
            SB_ASSERT(false, "cannot copy unregistered " + c->describe());
            continue;
        }
        Component* copy = to.addByType(*c->type_);
        map.add(c.get(), copy);
        pairs.emplace_back(c.get(), copy);
    }
    for (SceneObject* child : from.transform_.children()) {
        if (child->destroyed_) continue;
        SceneObject& cc = createObjectIn(*to.scene_, child->name_, &to.transform_);
        // Written straight to the flag, without setActive: the root is inactive, so the tree stays
        // quiet until the caller switches the root on.
        cc.activeSelf_ = child->activeSelf_;
        cloneInto(*child, cc, map, pairs);
    }
}

// Uses position() and rotation(), not the local values, so under a parent the copy still takes the
// original's place.
SceneObject& World::instantiate(const SceneObject& original, Transform* parent) {
    return instantiate(original, original.transform_.position(), original.transform_.rotation(),
                       parent);
}

SceneObject& World::instantiate(const SceneObject& original, const Vec3& position,
                                const Quat& rotation, Transform* parent) {
    Scene* scene = parent ? parent->object().scene_ : activeScene_;
    if (!scene) scene = &createScene("Untitled", -1);
    SceneObject& root = cloneRoot(original, *scene, parent);
    root.transform_.setPosition(position);
    root.transform_.setRotation(rotation);
    // Comes last, so that callbacks set off by activation find the final pose. A copy of an
    // inactive original stays inactive.
    root.setActive(original.activeSelf_);
    return root;
}

// Unlike instantiate, this keeps the local pose copied by cloneInto, so the copy sits relative to
// its new parent as the original did to its own.
SceneObject& World::instantiateIn(Scene& scene, const SceneObject& original, Transform* parent) {
    SceneObject& root = cloneRoot(original, scene, parent);
    root.setActive(original.activeSelf_);
    return root;
}

// Returns the root inactive whatever the original was; the caller must finish with setActive.
SceneObject& World::cloneRoot(const SceneObject& original, Scene& scene, Transform* parent) {
    SceneObject& root = createObjectIn(scene, original.name_, parent);
    // Built inactive, so that no callback sees a half-copied object.
    root.activeSelf_ = false;
    root.refreshActiveInTree();
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    cloneInto(original, root, map, pairs);
    // Named copies, not a structured binding: lambdas capture those only from clang 16 on,
    // and the fuzzing build uses clang.
    for (const auto& pair : pairs) {
        const Component* from = pair.first;
        Component* to = pair.second;
        if (auto* b = dynamic_cast<const Behaviour*>(from)) {
            // The cast holds because the copy was created from the same registered type.
            static_cast<Behaviour*>(to)->setEnabled(b->enabled());
        }
        // One captured pointer fits in the std::function itself: no allocation per component.
        const struct {
            const Component* from;
            Component* to;
            const CloneMap* map;
        } copy{from, to, &map};
        // The map is complete by now, so a copy function can look up the counterpart of any object
        // or component in the cloned tree.
        from->type_->forEachField([&copy](const FieldInfo& f) {
            if (f.copy) f.copy(*copy.from, *copy.to, *copy.map);
        });
    }
    return root;
}

namespace {

// Depth-first in load order over the given scenes' objects, skipping destroyed subtrees and,
// unless asked for, inactive ones; stops when `fn` returns false.
template <class Fn>
void walkObjects(const std::vector<Scene*>& scenes, bool includeInactive, Fn&& fn) {
    std::vector<SceneObject*> stack;
    for (Scene* s : scenes) {
        const auto& roots = s->roots();
        // Pushed in reverse because the stack hands out the last entry first: roots A, B go in as
        // B, A, and A with its whole subtree is visited before B.
        for (auto r = roots.rbegin(); r != roots.rend(); ++r)
            stack.push_back(*r);
        while (!stack.empty()) {
            SceneObject& o = *stack.back();
            stack.pop_back();
            if (o.isDestroyed()) continue;
            // Leaving here also skips the children, which cannot be active in the tree below an
            // inactive parent.
            if (!includeInactive && !o.activeInTree()) continue;
            if (!fn(o)) return;
            const auto& children = o.transform().children();
            for (auto c = children.rbegin(); c != children.rend(); ++c)
                stack.push_back(*c);
        }
    }
}

}  // namespace

void World::forEachObject(const std::function<bool(SceneObject&)>& fn, bool includeInactive) const {
    walkObjects(scenes(), includeInactive, fn);
}

const std::vector<SceneObject*>* World::taggedObjects(std::string_view tag) const {
    // Most objects carry the default tag; the index leaves them out and a lookup of it walks.
    if (tag == kUntagged) return nullptr;
    // A changed stamp rebuilds the lists for all tags in one walk. They include inactive objects
    // and may hold ones marked destroyed since, so callers must filter. Null means "not indexed,
    // walk instead", whereas an empty list means that no object has the tag.
    if (tagIndexBuilt_ != tagStructure_) {
        for (auto& [name, list] : tagIndex_)
            list.clear();
        walkObjects(scenes(), true, [&](SceneObject& o) {
            if (o.tag_ != kUntagged) {
                auto it = tagIndex_.find(o.tag_);
                if (it == tagIndex_.end())
                    it = tagIndex_.emplace(o.tag_, std::vector<SceneObject*>{}).first;
                it->second.push_back(&o);
            }
            return true;
        });
        tagIndexBuilt_ = tagStructure_;
    }
    static const std::vector<SceneObject*> none;
    auto it = tagIndex_.find(tag);
    return it == tagIndex_.end() ? &none : &it->second;
}

// The distance in bytes from the Component to the requested type within the same object. Zero is a
// valid distance, hence a separate value for "not of this type".
std::ptrdiff_t World::castOffset(void* (*cast)(Component&), Component& c) {
    void* t = cast(c);
    return t ? static_cast<char*>(t) - reinterpret_cast<char*>(&c) : kNoCast;
}

// Stamps the component's class with a running change number, so an index can tell which classes
// changed since it last looked.
void World::componentsChanged(Component& c, bool added) {
    const std::type_info* type = &typeid(c);
    ++componentChanges_;
    auto [it, fresh] = classSlots_.try_emplace(type, classChanges_.size());
    if (fresh) classChanges_.push_back({type, 0, nullptr});
    ClassChange& change = classChanges_[it->second];
    change.stamp = componentChanges_;
    // The sample is one live component of the class, on which componentIndex can try its cast. It
    // is dropped when that component goes, even if others of the class remain, so it never
    // dangles.
    if (added)
        change.sample = &c;
    else if (change.sample == &c)
        change.sample = nullptr;
}

// Must be called while the subtree is still whole.
void World::objectsFreed(SceneObject& o) {
    // The tag lists and the views of what is shown hold objects; the component indexes need
    // only hear of the classes that go.
    tagsChanged();
    std::vector<SceneObject*> stack{&o};
    while (!stack.empty()) {
        SceneObject& x = *stack.back();
        stack.pop_back();
        for (const auto& c : x.components_)
            componentsChanged(*c, false);
        for (SceneObject* child : x.transform_.children())
            stack.push_back(child);
    }
}

const std::vector<World::CastEntry>& World::componentIndex(std::type_index type,
                                                           void* (*cast)(Component&)) const {
    // A conversion depends only on the component's own class: its offset is the same for
    // every component of that class, so a walk over a city's thousands of components costs
    // a table lookup each instead of a dynamic_cast each.
    TypeIndex& index = typeIndex_[type];
    if (index.built == structure_ && index.seen != componentChanges_) {
        // Components came or went since: the index stands unless one of their classes is of
        // the type asked for. A class the index never met has no entries in it; whether it is
        // of the type, a live component of it tells (with none left, a walk finds out).
        for (const ClassChange& change : classChanges_) {
            // An index that has seen change 40 skips a class stamped 38 and checks one stamped 41.
            // If that class is known not to convert to the requested type, the entries stand
            // without a walk.
            if (change.stamp <= index.seen) continue;
            auto it = index.casts.find(change.type);
            if (it == index.casts.end() && change.sample)
                it = index.casts.emplace(change.type, castOffset(cast, *change.sample)).first;
            if (it == index.casts.end() || it->second != kNoCast) {
                // A value the structure stamp does not reach in practice, so the rebuild below is
                // certain to run.
                index.built = ~uint64_t{0};
                break;
            }
        }
        index.seen = componentChanges_;
    }
    if (index.built != structure_) {
        index.entries.clear();
        walkObjects(scenes(), true, [&](SceneObject& o) {
            for (auto& c : o.components_) {
                Component& comp = *c;
                // The cast runs for the first component of a class; later ones reuse the stored
                // offset. Classes that do not convert are remembered too, which lets later changes
                // to them be ignored.
                auto [it, fresh] = index.casts.try_emplace(&typeid(comp), kNoCast);
                if (fresh) it->second = castOffset(cast, comp);
                if (it->second != kNoCast)
                    index.entries.push_back({&comp, reinterpret_cast<char*>(&comp) + it->second});
            }
            return true;
        });
        index.built = structure_;
        index.seen = componentChanges_;
    }
    return index.entries;
}

// Index entries may be inactive or marked destroyed since the walk, so users of componentIndex
// need this test. It does not look at whether the component is enabled.
bool World::liveInLookup(const CastEntry& e, bool includeInactive) {
    const Component& c = *e.component;
    if (c.destroyed_ || c.object_->destroyed_) return false;
    return includeInactive || c.object_->activeInTree();
}

SceneObject* World::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        // A match that is inactive or destroyed does not end the search; the next scene is tried.
        for (Scene* s : scenes()) {
            SceneObject* o = s->findPath(nameOrPath);
            if (o && o->activeInTree() && !o->destroyed_) return o;
        }
        return nullptr;
    }
    SceneObject* found = nullptr;
    forEachObject(
        [&](SceneObject& o) {
            if (o.name() != nameOrPath) return true;
            found = &o;
            return false;
        },
        false);
    return found;
}

SceneObject* World::findWithTag(std::string_view tag) const {
    // The list is in load order, so the first active entry is the same object a walk would find.
    if (const auto* tagged = taggedObjects(tag)) {
        for (SceneObject* o : *tagged) {
            if (!o->destroyed_ && o->activeInTree()) return o;
        }
        return nullptr;
    }
    SceneObject* found = nullptr;
    forEachObject(
        [&](SceneObject& o) {
            if (o.tag() != tag) return true;
            found = &o;
            return false;
        },
        false);
    return found;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    findAllWithTag(tag, out);
    return out;
}

void World::findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    out.clear();
    // Every change that could change the answer (an object made, destroyed, retagged, moved to
    // another parent, switched on or off) moves the activation stamp on.
    auto kept = activeTagged_.find(tag);
    if (kept != activeTagged_.end() && kept->second.stamp == activations_) {
        out.assign(kept->second.objects.begin(), kept->second.objects.end());
        return;
    }
    if (const auto* tagged = taggedObjects(tag)) {
        // Returning before the emplace keeps tags without objects from filling the cache.
        if (tagged->empty()) return;
        if (kept == activeTagged_.end()) kept = activeTagged_.emplace(tag, ActiveTagged{}).first;
        ActiveTagged& active = kept->second;
        active.objects.clear();
        for (SceneObject* o : *tagged) {
            if (!o->destroyed_ && o->activeInTree()) active.objects.push_back(o);
        }
        active.stamp = activations_;
        out.assign(active.objects.begin(), active.objects.end());
        return;
    }
    // Reached for the default tag, which has no index; its result is not cached, so each call
    // walks the active objects.
    forEachObject(
        [&](SceneObject& o) {
            if (o.tag() == tag) out.push_back(&o);
            return true;
        },
        false);
}

}  // namespace sb
