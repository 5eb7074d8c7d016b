/*
 * Turns the JSON of a scene or a prefab into objects and components inside a hidden scene, in
 * steps that a caller can spread over time. The file is first listed as flat entries, parents
 * before children; then each entry becomes a new object or a copy of a prefab template, and its
 * component fields are queued. Fields load once the objects exist, so a reference may point
 * forward in the file, and required references are checked last. The first error ends the build,
 * and the scene and the templates built since the start are dropped. Templates come from
 * PrefabLibrary, which runs a builder for each, so the two recurse into each other.
 */
#include "platform/content/SceneBuilder.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <typeindex>

#include "platform/content/JsonFile.h"
#include "platform/content/Prefab.h"
#include "platform/content/PrefabLibrary.h"
#include "platform/core/Assets.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace sb {

namespace {

// The keys open to both plain objects and instances; "prefab" and "overrides" are missing here
// because checkObjectKeys admits them only on an instance. "//" is accepted and ignored, which
// leaves room for notes in the JSON.
bool isObjectKey(std::string_view k) {
    return k == "name" || k == "tag" || k == "layer" || k == "active" || k == "position" ||
           k == "rotation" || k == "scale" || k == "components" || k == "children" || k == "//";
}

// These must match the keys applyObjectFields reads. applyOverrides skips them in its own loop and
// leaves them to that method; a key missing here would be looked up as a component type instead.
bool isPoseOrFlagKey(std::string_view k) {
    return k == "tag" || k == "layer" || k == "active" || k == "position" || k == "rotation" ||
           k == "scale";
}

// Walks a relative path ("." , "./a/b", "../c") from `from`. `allowUp` lets it climb above
// `from` (references may, prefab overrides stay inside the instance).
SceneObject* walk(SceneObject* from, std::string_view rel, bool allowUp, std::string& error) {
    std::string_view rest = rel;
    SceneObject* cur = from;
    bool first = true;
    while (true) {
        // With no slash left, substr(0, npos) takes the whole rest as the last step. "./a/b" gives
        // ".", "a" and "b"; "./a/" leaves an empty rest after "a" and ends in the empty-step error
        // above the name lookup.
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (part.empty()) {
            error = "empty step in object path \"" + std::string(rel) + "\"";
            return nullptr;
        }
        if (part == ".") {
            if (!first) {
                error = "\".\" only starts an object path: \"" + std::string(rel) + "\"";
                return nullptr;
            }
        } else if (part == "..") {
            // Without allowUp the parent is treated as missing, so one test covers both a climb
            // out of a prefab instance and a climb above a top object.
            Transform* parent = allowUp ? cur->transform().parent() : nullptr;
            if (!parent) {
                error = "object path \"" + std::string(rel) + "\" climbs above " +
                        (allowUp ? "the top of the file" : "the prefab instance");
                return nullptr;
            }
            // Because ".." is handled before the test of `first`, a path may begin with it; only a
            // bare name is refused as the first step.
            cur = &parent->object();
        } else if (first) {
            error =
                "an object path starts with \"/\" (from the top of the file) or \"./\" (from "
                "this object): \"" +
                std::string(rel) + "\"";
            return nullptr;
        } else {
            // Each step settles on one child and does not go back to try a sibling of the same
            // name, unlike findFromTop.
            Transform* child = cur->transform().find(part);
            if (!child) {
                error = "no object \"" + std::string(rel) + "\" from " + from->path();
                return nullptr;
            }
            cur = &child->object();
        }
        first = false;
        if (slash == std::string_view::npos) return cur;
        rest.remove_prefix(slash + 1);
    }
}

// The first object in file order (depth-first, children in order) whose path from the top of
// the file is `rest` ("A/B/C"): where names repeat, a path names the first object that has
// it, even when an earlier object of the same name has no such child.
SceneObject* findFromTop(const std::vector<SceneObject*>& roots, std::string_view rest) {
    std::vector<std::string_view> parts;
    while (true) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (part.empty()) return nullptr;  // names are never empty
        parts.push_back(part);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    // An explicit stack of objects still to try, each with the index of the path part it must
    // match. Pushing in reverse makes the first in file order pop first. For "A/B" with two roots
    // named A, of which only the second has a B, the first A's children fail to match and the
    // search goes on to the second.
    std::vector<std::pair<SceneObject*, size_t>> stack;
    for (auto r = roots.rbegin(); r != roots.rend(); ++r)
        stack.emplace_back(*r, 0);
    while (!stack.empty()) {
        auto [o, depth] = stack.back();
        stack.pop_back();
        if (o->name() != parts[depth]) continue;
        if (depth + 1 == parts.size()) return o;
        const auto& children = o->transform().children();
        for (auto c = children.rbegin(); c != children.rend(); ++c)
            stack.emplace_back(*c, depth + 1);
    }
    return nullptr;
}

// Tells whether a required field points at nothing, judged by the kind of value it holds. A value
// of a kind not tested here counts as set.
bool emptyReference(const Value& v) {
    if (v.isNone()) return true;
    if (auto* o = v.as<SceneObject*>()) return *o == nullptr;
    if (auto* c = v.as<Component*>()) return *c == nullptr;
    if (auto* s = v.as<std::string>()) return s->empty();
    // A required list: empty, or with an entry that points at nothing.
    if (auto* l = v.as<Value::List>())
        return l->empty() || std::any_of(l->begin(), l->end(), emptyReference);
    return false;
}

// Codec messages for array entries start with "[i]: "; those steps belong in the JSON path.
void moveIndexIntoPath(std::string& path, std::string& message) {
    // One turn per leading index, so nested lists work: path "/components/0/targets" with message
    // "[2]: [0]: bad" becomes "/components/0/targets/2/0" with "bad". The erase of close + 3
    // characters takes the bracket, colon and space along.
    while (message.size() > 3 && message[0] == '[') {
        size_t close = message.find("]: ");
        // close == 1 is the text "[]: ". It has to be refused here, since all_of is true for an
        // empty string and would add a bare "/" to the path.
        if (close == std::string::npos || close == 1) return;
        std::string digits = message.substr(1, close - 1);
        if (!std::all_of(digits.begin(), digits.end(),
                         [](unsigned char c) { return std::isdigit(c); }))
            return;
        path += "/" + digits;
        message.erase(0, close + 3);
    }
}

}  // namespace

// What a field sees while it loads: paths resolved inside this file, assets below the content
// folder, prefab assets checked by building their template.
class SceneBuilder::Context : public LoadContext {
  public:
    explicit Context(SceneBuilder& b) : b_(b) {}
    // Where relative paths start. loadFields sets it before it loads a component's fields, so it
    // must not be relied on outside that call.
    SceneObject* owner = nullptr;

    SceneObject* resolveObject(std::string_view path, std::string& error) const override {
        if (path.empty()) {
            error = "empty object path";
            return nullptr;
        }
        if (path.front() == '/') {
            // The scene holds just what this build has made, so the search cannot reach another
            // file's objects. The first step names a top object; for a prefab that is the prefab's
            // own top object. A lone "/" leaves an empty rest and finds nothing.
            if (SceneObject* o = findFromTop(b_.scene_->roots(), path.substr(1))) return o;
            error = "no object \"" + std::string(path) + "\" in " + b_.path_;
            return nullptr;
        }
        return walk(owner, path, true, error);
    }

    std::shared_ptr<void> loadAsset(std::type_index type, std::string_view path,
                                    std::string& error) const override {
        // A file names the same few assets many times over (every street light its mesh);
        // the first use of each in this build resolves it, the rest reuse the answer.
        // A prefab asset is checked by building its template: found again after a failed
        // load dropped templates, it is checked (and its template built) again.
        const uint64_t generation = PrefabLibrary::of(b_.world_).generation();
        if (generation != assetsGeneration_) {
            assets_.clear();
            assetsGeneration_ = generation;
        }
        auto found = assets_.find(path);
        if (found != assets_.end()) {
            // One path may be asked for as more than one type, so each path keeps a short list of
            // type and asset pairs.
            for (const auto& [kind, asset] : found->second) {
                if (kind == type) return asset;
            }
        }
        auto asset = loadUncached(type, path, error);
        // A failure is not kept, so asking again would try again. `found` is still good after
        // loadUncached, because the template builds that call may start have contexts and caches
        // of their own.
        if (!asset) return asset;
        if (found == assets_.end()) found = assets_.emplace(std::string(path), Kinds{}).first;
        found->second.emplace_back(type, asset);
        return asset;
    }

    // What the build holds on to only while it runs.
    void release() { assets_.clear(); }

  private:
    std::shared_ptr<void> loadUncached(std::type_index type, std::string_view path,
                                       std::string& error) const {
        // Other assets need no more than loading. A prefab goes on to have its template built, so
        // that bad content in it is reported against the field that names it.
        if (type != std::type_index(typeid(Prefab))) return Assets::load(type, path, error);
        ContentError inner;
        std::shared_ptr<Prefab> prefab;
        PrefabLibrary& lib = PrefabLibrary::of(b_.world_);
        // A prefab may name itself (a projectile that splits): its template is on the way.
        auto loaded = Assets::load<Prefab>(path, error);
        // Returned before lookup, which would reject a prefab that is under way. This permits a
        // field that names such a prefab, also by a detour (A names B, B names A), while
        // buildEntry calls lookup directly and so still refuses to place one inside itself.
        if (loaded && lib.isBuilding(*loaded)) return loaded;
        const PrefabLibrary::Template t = lib.lookup(path, inner, b_.budget_, &prefab);
        if (!t.root) {
            error = inner.text();
            return nullptr;
        }
        // Named, not placed: it costs this build nothing, but its nesting counts.
        if (b_.prefab_ && t.depth + 1 > kMaxPrefabDepth) {
            error = b_.tooDeep(t.depth, prefab->path());
            return nullptr;
        }
        b_.innerDepth_ = std::max(b_.innerDepth_, t.depth);
        return prefab;
    }

    SceneBuilder& b_;
    using Kinds = std::vector<std::pair<std::type_index, std::shared_ptr<void>>>;
    // Mutable because the loading calls are const. std::less<> lets find take a string_view
    // without making a std::string for each lookup.
    mutable std::map<std::string, Kinds, std::less<>> assets_;
    mutable uint64_t assetsGeneration_ = 0;
};

// The checkpoint is taken before any work, so a failure drops just the templates added after this
// point. budget_ and context_ refer back into this object, so a builder has to stay at its address
// for its whole life.
SceneBuilder::SceneBuilder(World& world, std::string path, std::string sceneName, int buildIndex)
    : world_(world),
      path_(std::move(path)),
      sceneName_(std::move(sceneName)),
      buildIndex_(buildIndex),
      templateCheckpoint_(PrefabLibrary::of(world).checkpoint()),
      budget_(&ownBudget_),
      context_(std::make_unique<Context>(*this)) {}

// Members are initialised in the order the class declares them, so prefab_ has to be declared
// after path_ and sceneName_, which still read the argument it moves from. With a budget passed
// in, this build counts against the same limits as the load that needs the template.
SceneBuilder::SceneBuilder(World& world, std::shared_ptr<Prefab> prefab, LoadBudget* budget)
    : world_(world),
      path_(prefab->path()),
      sceneName_("prefab " + prefab->path()),
      buildIndex_(-1),
      prefab_(std::move(prefab)),
      templateCheckpoint_(PrefabLibrary::of(world).checkpoint()),
      budget_(budget ? budget : &ownBudget_),
      context_(std::make_unique<Context>(*this)) {}

// Covers a builder dropped halfway or one whose finished scene nobody took. After a failure scene_
// is already null, so the scene is not discarded twice.
SceneBuilder::~SceneBuilder() {
    if (scene_ && !taken_) world_.discardScene(*scene_);
}

// Sets the same flag as takeScene, so from here on neither the destructor nor discard() gives the
// scene back to the world.
void SceneBuilder::forget() {
    taken_ = true;
}

bool SceneBuilder::run() {
    while (!step(1 << 30)) {
    }
    return ok();
}

// The budget counts units of work, not time: the whole parse, one entry, one component's queued
// fields, or the whole check. A single entry can still take long, since it may build a prefab
// template with everything nested in it. Returns true once the build is over, whether it worked or
// failed.
bool SceneBuilder::step(int budget) {
    while (budget > 0 && phase_ != Phase::Done) {
        switch (phase_) {
            case Phase::Parse:
                parse();
                --budget;
                // parse may have failed and set Done already, and that must not be overwritten.
                // The same holds for the two tests further down.
                if (phase_ != Phase::Done) phase_ = Phase::Build;
                next_ = 0;
                break;
            case Phase::Build:
                if (next_ < entries_.size()) {
                    buildEntry(next_++);
                    --budget;
                }
                // Tested in the same turn as the last entry, and also when there are no entries,
                // so an empty list moves on without using budget.
                if (phase_ != Phase::Done && next_ >= entries_.size()) {
                    phase_ = Phase::Fields;
                    next_ = 0;
                }
                break;
            case Phase::Fields:
                if (next_ < pending_.size()) {
                    loadFields(pending_[next_++]);
                    --budget;
                }
                if (phase_ != Phase::Done && next_ >= pending_.size()) phase_ = Phase::Check;
                break;
            case Phase::Check:
                checkRequired();
                --budget;
                phase_ = Phase::Done;
                break;
            case Phase::Done:
                break;
        }
    }
    // Teardown waits until the phase methods have returned. fail() can be called deep inside them,
    // while they still hold references into entries_ and pending_ that discard() clears.
    if (phase_ == Phase::Done) {
        templates_.clear();
        context_->release();
        if (!error_.empty()) discard();
    }
    return phase_ == Phase::Done;
}

float SceneBuilder::progress() const {
    auto share = [](size_t done, size_t total) {
        return total == 0 ? 1.0f : static_cast<float>(done) / static_cast<float>(total);
    };
    switch (phase_) {
        case Phase::Parse:
            return 0.0f;
        case Phase::Build:
            return 0.1f + 0.5f * share(next_, entries_.size());
        case Phase::Fields:
            return 0.6f + 0.35f * share(next_, pending_.size());
        case Phase::Check:
            return 0.95f;
        case Phase::Done:
            return 1.0f;
    }
    return 0.0f;
}

// Null unless the build succeeded. Afterwards the destructor leaves the scene alone, so the caller
// has to see to its end.
Scene* SceneBuilder::takeScene() {
    if (!ok()) return nullptr;
    taken_ = true;
    return scene_;
}

// For a prefab this is its top object, because list() stores that before its children. For a scene
// it is merely the first of the top objects. After a failure the entries are gone and the result
// is null.
SceneObject* SceneBuilder::root() const {
    return entries_.empty() ? nullptr : entries_.front().object;
}

// The first error wins, as later ones are often only its consequences. Setting Done stops the loop
// in step(); callers still have to return at once, since nothing is thrown.
void SceneBuilder::fail(std::string jsonPath, std::string message) {
    if (!error_.empty()) return;
    error_ = {path_, std::move(jsonPath), std::move(message)};
    phase_ = Phase::Done;
}

// Called before the objects or components are made, so a load stops short of the limit instead of
// passing it. The path comes as a function because it is needed only for the message.
bool SceneBuilder::charge(size_t objects, size_t components, const std::string& placed,
                          const PathFn& jsonPath) {
    // Compares with the room left rather than adding, so a huge count cannot overflow. If the
    // limit were 100 with 90 used, 10 more would pass and 11 would fail; with 120 used, std::min
    // makes the room 0 instead of letting the subtraction wrap.
    const bool tooMany = objects > kMaxObjects - std::min(kMaxObjects, budget_->objects);
    if (tooMany || components > kMaxComponents - std::min(kMaxComponents, budget_->components)) {
        const size_t limit = tooMany ? kMaxObjects : kMaxComponents;
        const char* what = tooMany ? "objects" : "components";
        std::string message =
            "the load would make more than " + std::to_string(limit) + " " + what + ", " +
            std::to_string(tooMany ? budget_->objects : budget_->components) + " made so far";
        if (!placed.empty()) {
            std::string chain = PrefabLibrary::of(world_).buildingChain();
            message += " and a copy of " + placed + " making " +
                       std::to_string(tooMany ? objects : components) +
                       " more (prefab chain: " + (chain.empty() ? "" : chain + " > ") + placed +
                       ")";
        }
        fail(jsonPath(), std::move(message));
        return false;
    }
    // The budget may be shared by a whole load, while the made counts belong to this build and
    // become the cost of one copy of its template. A scene placing a prefab of 5 objects three
    // times charges 5 for building the template, if it was not there yet, and 5 for each copy: 20
    // in the budget, but 15 in madeObjects_.
    budget_->objects += objects;
    budget_->components += components;
    madeObjects_ += objects;
    madeComponents_ += components;
    return true;
}

std::string SceneBuilder::tooDeep(int depth, const std::string& placed) const {
    std::string chain = PrefabLibrary::of(world_).buildingChain();
    return "prefabs nested more than " + std::to_string(kMaxPrefabDepth) +
           " deep: " + (chain.empty() ? "" : chain + " > ") + placed + ", which holds " +
           std::to_string(depth) + " levels itself";
}

// The counterpart, for placed prefabs, of the depth test in Context::loadUncached. innerDepth_
// keeps the deepest template used, not a sum, since prefabs side by side do not nest.
bool SceneBuilder::useDepth(int depth, const std::string& placed, const PathFn& jsonPath) {
    if (prefab_ && depth + 1 > kMaxPrefabDepth) {
        fail(jsonPath(), tooDeep(depth, placed));
        return false;
    }
    innerDepth_ = std::max(innerDepth_, depth);
    return true;
}

// Drops the scene and then the templates added since construction, which raises the library's
// generation if there were any, so other builders look their cached templates up again. A nested
// build that failed has already rolled back its own part.
void SceneBuilder::discard() {
    if (scene_ && !taken_) world_.discardScene(*scene_);
    scene_ = nullptr;
    entries_.clear();
    pending_.clear();
    PrefabLibrary::of(world_).rollback(templateCheckpoint_);
}

// ---------------------------------------------------------------------------------------------
// Phase 1

void SceneBuilder::parse() {
    // Entries and pending fields keep pointers into this JSON, so the document, whether the
    // prefab's or doc_, must stay unchanged until the build is over.
    if (prefab_) {
        top_ = &prefab_->document();
    } else {
        std::string err;
        std::filesystem::path file = Assets::resolve(path_, err);
        if (file.empty()) return fail("", err);
        // read fills in error_ itself. fail() would do nothing then, because it returns early when
        // an error is set, so the phase is ended by hand.
        if (!JsonFile::read(file, path_, doc_, error_)) {
            phase_ = Phase::Done;
            return;
        }
        top_ = &doc_;
    }
    scene_ = &world_.createHiddenScene(sceneName_, buildIndex_);
    // A prefab file is itself one object, without an "objects" list. Slot -1 with no parent gives
    // it the empty JSON path.
    if (prefab_) {
        list(*top_, -1, -1);
        return;
    }
    if (!top_->is_object())
        return fail("", "expected a scene {\"objects\": [...]}, got " + jsonTypeName(*top_));
    for (auto& [key, value] : top_->items()) {
        if (key != "objects" && key != "//")
            return fail(JsonFile::pointerStep(key), "unknown key; a scene has \"objects\"");
    }
    auto objects = top_->find("objects");
    if (objects == top_->end()) return fail("", "a scene needs \"objects\"");
    if (!objects->is_array())
        return fail("/objects", "expected an array of objects, got " + jsonTypeName(*objects));
    entries_.reserve(objects->size());
    for (size_t i = 0; i < objects->size(); ++i) {
        if (!list((*objects)[i], -1, static_cast<int>(i))) return;
    }
}

// Flattens one object and its descendants into entries_, depth-first and without recursion, so
// deep nesting cannot use up the call stack. A parent is stored before its children; buildEntry
// depends on that to find the parent's object already made.
bool SceneBuilder::list(const nlohmann::json& def, int parent, int slot) {
    struct Item {
        const nlohmann::json* def;
        int parent;
        int slot;
        int depth;
    };
    std::vector<Item> stack;
    stack.push_back({&def, parent, slot, 0});
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        if (!it.def->is_object()) {
            fail(jsonPathOf(it.parent, it.slot),
                 "expected an object, got " + jsonTypeName(*it.def));
            return false;
        }
        // Depth counts from 0 at the object passed in, so exactly kMaxDepth levels are accepted.
        // Checking before the entry is stored keeps the later recursion in jsonPathOf bounded as
        // well.
        if (it.depth >= kMaxDepth) {
            fail(jsonPathOf(it.parent, it.slot),
                 "objects nested more than " + std::to_string(kMaxDepth) + " deep");
            return false;
        }
        int index = static_cast<int>(entries_.size());
        entries_.push_back({it.def, it.parent, it.slot});
        auto children = it.def->find("children");
        if (children == it.def->end()) continue;
        if (!children->is_array()) {
            fail(jsonPathOf(index) + "/children",
                 "expected an array of objects, got " + jsonTypeName(*children));
            return false;
        }
        // Pushed last to first so that the first child is popped first: children a and b, where a
        // holds c, are stored as a, c, b. The decrement inside the test lets the unsigned index
        // stop after 0.
        for (size_t i = children->size(); i-- > 0;)
            stack.push_back({&(*children)[i], index, static_cast<int>(i), it.depth + 1});
    }
    return true;
}

// Rebuilds a path by climbing the parent links, so entries need not store one. Slot 0 under the
// third scene object gives "/objects/2/children/0"; the second child of a prefab's top object
// gives "/children/1".
std::string SceneBuilder::jsonPathOf(int parent, int slot) const {
    if (parent < 0) return slot < 0 ? std::string() : "/objects/" + std::to_string(slot);
    return jsonPathOf(static_cast<size_t>(parent)) + "/children/" + std::to_string(slot);
}

std::string SceneBuilder::jsonPathOf(size_t index) const {
    const Entry& e = entries_[index];
    return jsonPathOf(e.parent, e.slot);
}

// ---------------------------------------------------------------------------------------------
// Phase 2

namespace {

// Object paths are split at "/", so a name holding one could not be reached by any path, and
// findFromTop counts on names not being empty.
bool readName(const nlohmann::json& v, std::string& out, std::string& error) {
    if (!v.is_string()) {
        error = "expected a name, got " + jsonTypeName(v);
        return false;
    }
    out = v.get<std::string>();
    if (out.empty() || out.find('/') != std::string::npos) {
        error = "an object name is not empty and has no \"/\"";
        return false;
    }
    return true;
}

}  // namespace

void SceneBuilder::buildEntry(size_t index) {
    // The reference stays good because entries_ grows only during parse. Later phases must not add
    // to it.
    Entry& e = entries_[index];
    const nlohmann::json& d = *e.def;
    const bool instance = d.contains("prefab");
    if (!checkObjectKeys(index, instance)) return;
    Transform* parent =
        e.parent >= 0 ? &entries_[static_cast<size_t>(e.parent)].object->transform() : nullptr;
    std::string name, err;
    // An instance may leave its name out and then keeps the name of the template's top object; a
    // plain object has no such fallback.
    if (auto n = d.find("name"); n != d.end()) {
        if (!readName(*n, name, err)) return fail(jsonPathOf(index) + "/name", err);
    } else if (!instance) {
        return fail(jsonPathOf(index), "an object needs a \"name\"");
    }

    SceneObject* o;
    if (instance) {
        const nlohmann::json& p = d["prefab"];
        if (!p.is_string())
            return fail(jsonPathOf(index) + "/prefab",
                        "expected a prefab path, got " + jsonTypeName(p));
        const std::string& prefabPath = p.get_ref<const std::string&>();
        // A city places the same prefab hundreds of times: its file is checked and its
        // template found once per build, unless a failed load has dropped templates since.
        PrefabLibrary& lib = PrefabLibrary::of(world_);
        if (templatesGeneration_ != lib.generation()) {
            templates_.clear();
            templatesGeneration_ = lib.generation();
        }
        auto where = [&] { return jsonPathOf(index) + "/prefab"; };
        PrefabLibrary::Template tmpl;
        // Depth is counted only when a template is first found in this build, as repeating it
        // would change nothing. The charge below is made for each copy, the first one included.
        if (auto it = templates_.find(prefabPath); it != templates_.end()) {
            tmpl = it->second;
        } else {
            ContentError inner;
            tmpl = lib.lookup(prefabPath, inner, budget_);
            if (!tmpl.root) return fail(where(), inner.text());
            if (!useDepth(tmpl.depth, prefabPath, where)) return;
            templates_.emplace(prefabPath, tmpl);
        }
        if (!charge(tmpl.objects, tmpl.components, prefabPath, where)) return;
        o = &world_.instantiateIn(*scene_, *tmpl.root, parent);
        if (!name.empty()) o->setName(name);
    } else {
        if (!charge(1, 0, "", [&] { return jsonPathOf(index); })) return;
        o = &world_.createObjectIn(*scene_, name, parent);
    }
    e.object = o;
    // Runs on the finished copy as well, so keys given beside "prefab" replace the pose, tag,
    // layer and flag that came from the template.
    if (!applyObjectFields(*o, d, [&] { return jsonPathOf(index); })) return;
    if (!addComponents(e, index)) return;
    // Last, so an override can also reach components just added to the instance. Children listed
    // in this file under the instance are later entries and do not exist yet, so override paths
    // cannot find them.
    if (instance) applyOverrides(e, index);
}

// Refusing unknown keys turns a misspelt one into an error instead of silently ignoring it.
// "overrides" without "prefab" is refused the same way.
bool SceneBuilder::checkObjectKeys(size_t index, bool instance) {
    for (auto& [key, value] : entries_[index].def->items()) {
        if (isObjectKey(key) || (instance && (key == "prefab" || key == "overrides"))) continue;
        fail(jsonPathOf(index) + JsonFile::pointerStep(key),
             "unknown key; an object has name, tag, layer, active, position, rotation, scale, "
             "components and children, or prefab and overrides");
        return false;
    }
    return true;
}

// Serves both entries and override targets. A key that is absent leaves the object as it is, which
// is what lets an override change one property alone.
bool SceneBuilder::applyObjectFields(SceneObject& o, const nlohmann::json& def,
                                     const PathFn& jsonPath) {
    std::string err;
    auto vec3 = [&](const char* key, auto apply) {
        auto it = def.find(key);
        if (it == def.end()) return true;
        float v[3];
        err = loadVec(*it, v, 3);
        if (!err.empty()) {
            fail(jsonPath() + "/" + key, err);
            return false;
        }
        apply(Vec3(v[0], v[1], v[2]));
        return true;
    };
    if (auto it = def.find("tag"); it != def.end()) {
        if (!it->is_string() || it->get<std::string>().empty()) {
            fail(jsonPath() + "/tag", "expected a tag name, got " + jsonTypeName(*it));
            return false;
        }
        o.setTag(it->get<std::string>());
    }
    if (auto it = def.find("layer"); it != def.end()) {
        // Read as int64_t so that a large number fails the range test before it is narrowed to
        // int. A value written as 3.0 is refused too, since the JSON library stores it as a float.
        if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 31) {
            fail(jsonPath() + "/layer", "expected a layer number from 0 to 31");
            return false;
        }
        o.setLayer(it->get<int>());
    }
    if (auto it = def.find("active"); it != def.end()) {
        if (!it->is_boolean()) {
            fail(jsonPath() + "/active", "expected true or false, got " + jsonTypeName(*it));
            return false;
        }
        o.setActive(it->get<bool>());
    }
    Transform& t = o.transform();
    // The && chain stops at the first bad vector, after fail() has been called. Rotation is
    // written as three Euler angles and converted here.
    return vec3("position", [&](const Vec3& v) { t.setLocalPosition(v); }) &&
           vec3("rotation", [&](const Vec3& v) { t.setLocalRotation(math::euler(v)); }) &&
           vec3("scale", [&](const Vec3& v) { t.setLocalScale(v); });
}

// Runs before a component's fields are queued, and loadFields relies on it: there the result of
// type.field(key) is used without a null test. `typeKey` is true for component definitions, where
// "type" names the class and is not a field.
bool SceneBuilder::checkFieldNames(const TypeInfo& type, const nlohmann::json& fields,
                                   const PathFn& jsonPath, bool typeKey) {
    for (auto& [key, value] : fields.items()) {
        if (key == "//" || (typeKey && key == "type")) continue;
        const FieldInfo* f = type.field(key);
        if (!f) {
            fail(jsonPath() + JsonFile::pointerStep(key),
                 "type " + type.name + " has no field \"" + key + "\"");
            return false;
        }
        if (f->isStatic) {
            fail(jsonPath() + JsonFile::pointerStep(key),
                 type.name + "::" + key + " is class-wide state, not set by content");
            return false;
        }
    }
    return true;
}

bool SceneBuilder::addComponents(Entry& e, size_t index) {
    const nlohmann::json& d = *e.def;
    auto list = d.find("components");
    if (list == d.end()) return true;
    if (!list->is_array()) {
        fail(jsonPathOf(index) + "/components",
             "expected an array of components, got " + jsonTypeName(*list));
        return false;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& c = (*list)[i];
        // Paths are spelled out only for a message: a city has thousands of components.
        auto path = [&] { return jsonPathOf(index) + "/components/" + std::to_string(i); };
        if (!c.is_object()) {
            fail(path(), "expected a component {\"type\": ...}, got " + jsonTypeName(c));
            return false;
        }
        auto typeKey = c.find("type");
        if (typeKey == c.end() || !typeKey->is_string()) {
            fail(path(), "a component needs a \"type\" naming its class");
            return false;
        }
        const std::string& typeName = typeKey->get_ref<const std::string&>();
        const TypeInfo* type = TypeRegistry::get().find(typeName);
        if (!type) {
            fail(path() + "/type", "unknown component type \"" + typeName + "\"");
            return false;
        }
        if (!type->create) {
            fail(path() + "/type", "\"" + typeName + "\" is not a component that content can add");
            return false;
        }
        // Names are checked and the cost is charged before the component is made, so a refused
        // definition adds nothing to the object.
        if (!checkFieldNames(*type, c, path, true)) return false;
        if (!charge(0, 1, "", path)) return false;
        Component* comp = e.object->addByType(*type);
        if (!comp) {
            fail(path() + "/type", "could not make a " + typeName);
            return false;
        }
        // Only queued here: a field may refer to an object or component that a later entry makes.
        // The index in the list is kept for error paths and marks this as a definition, not an
        // override.
        pending_.push_back({comp, &c, static_cast<int>(index), static_cast<int>(i), {}});
    }
    return true;
}

bool SceneBuilder::applyOverrides(Entry& e, size_t index) {
    auto ov = e.def->find("overrides");
    if (ov == e.def->end()) return true;
    const std::string base = jsonPathOf(index) + "/overrides";
    if (!ov->is_object()) {
        fail(base, "expected {\"./path\": {...}}, got " + jsonTypeName(*ov));
        return false;
    }
    const std::string prefabPath = (*e.def)["prefab"].get<std::string>();
    for (auto& [where, changes] : ov->items()) {
        if (where == "//") continue;
        const std::string path = base + JsonFile::pointerStep(where);
        std::string err;
        // allowUp is false, so an override stays within the instance: "." is its top object and
        // "./Arm" a child of it.
        SceneObject* target = walk(e.object, where, false, err);
        if (!target) {
            fail(path, err + " (in the instance of " + prefabPath + ")");
            return false;
        }
        if (!changes.is_object()) {
            fail(path, "expected an object of changes, got " + jsonTypeName(changes));
            return false;
        }
        for (auto& [key, value] : changes.items()) {
            // Pose and flag keys are left for the single applyObjectFields call after this loop;
            // whatever remains must name a component.
            if (key == "//" || isPoseOrFlagKey(key)) continue;
            const std::string keyPath = path + JsonFile::pointerStep(key);
            if (key == "name" || key == "components" || key == "children") {
                fail(keyPath,
                     "an override changes tag, layer, active, position, rotation, scale "
                     "or the fields of a component (\"Type\" or \"Type#2\")");
                return false;
            }
            std::string typeName = key;
            int nth = 1;
            // "Light#2" splits into the type "Light" and nth 2, while plain "Light" means the
            // first. At most four digits are allowed, which keeps std::stoi within range, and "#0"
            // is refused because counting starts at 1.
            if (size_t hash = key.find('#'); hash != std::string::npos) {
                typeName = key.substr(0, hash);
                std::string digits = key.substr(hash + 1);
                if (digits.empty() || digits.size() > 4 ||
                    !std::all_of(digits.begin(), digits.end(),
                                 [](unsigned char ch) { return std::isdigit(ch); }) ||
                    std::stoi(digits) < 1) {
                    fail(keyPath, "expected \"Type\" or \"Type#k\" with k counting from 1");
                    return false;
                }
                nth = std::stoi(digits);
            }
            const TypeInfo* type = TypeRegistry::get().find(typeName);
            if (!type) {
                fail(keyPath, "unknown component type \"" + typeName + "\"");
                return false;
            }
            Component* comp = nullptr;
            int seen = 0;
            for (auto& c : target->allComponents()) {
                // Derived types count as well: on an object with a Light followed by a component
                // of a type derived from Light, "Light#2" is the derived one.
                if (c->type() && c->type()->isA(*type) && ++seen == nth) {
                    comp = c.get();
                    break;
                }
            }
            if (!comp) {
                fail(keyPath, "the object has no " + key + " to override");
                return false;
            }
            if (!value.is_object()) {
                fail(keyPath, "expected {field: value}, got " + jsonTypeName(value));
                return false;
            }
            auto where = [&] { return keyPath; };
            // Checked against the component's actual type, not the one named in the key, so fields
            // that a derived type adds can be overridden through its base name.
            if (!checkFieldNames(*comp->type(), value, where, false)) return false;
            // Index -1 marks an override, whose path cannot be worked out from the entry and is
            // stored with it. Queued after the instance's own components, so where both set a
            // field the override loads last and wins.
            pending_.push_back({comp, &value, static_cast<int>(index), -1, keyPath});
        }
        if (!applyObjectFields(*target, changes, [&] { return path; })) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Phases 3 and 4

std::string SceneBuilder::componentPath(const Pending& p) const {
    if (p.index < 0) return p.overridePath;
    return jsonPathOf(static_cast<size_t>(p.entry)) + "/components/" + std::to_string(p.index);
}

void SceneBuilder::loadFields(Pending& p) {
    // For an override this is the object inside the instance that holds the component, so "./" in
    // a reference starts there and not at the object that carries the overrides.
    context_->owner = &p.component->object();
    const TypeInfo& type = *p.component->type();
    for (auto& [key, value] : p.fields->items()) {
        // "type" is skipped only in a definition. In an override it is taken as a field name, in
        // step with the flag passed to checkFieldNames.
        if (key == "//" || (p.index >= 0 && key == "type")) continue;
        const FieldInfo* f = type.field(key);
        std::string err;
        // An exception from a field's loader becomes an ordinary content error with a JSON path,
        // so the build ends through fail() and is cleaned up like any other failure.
        try {
            err = f->load(p.component, value, *context_);
        } catch (const std::exception& ex) {
            err = ex.what();
        }
        if (!err.empty()) {
            std::string path = componentPath(p) + JsonFile::pointerStep(key);
            moveIndexIntoPath(path, err);
            return fail(std::move(path), std::move(err));
        }
    }
}

// Runs after the last field is loaded, so a reference supplied by an override counts. It covers
// the components this file defines or overrides; those merely copied from a template went through
// this check when the template was built.
void SceneBuilder::checkRequired() {
    std::unordered_map<const TypeInfo*, std::vector<const FieldInfo*>> required;
    for (const Pending& p : pending_) {
        const TypeInfo* type = p.component->type();
        // Not a structured binding: lambdas capture those only from clang 16 on (fuzzing).
        auto found = required.try_emplace(type);
        std::vector<const FieldInfo*>& fields = found.first->second;
        // True the first time a type turns up, so its fields are walked once however many
        // components share it.
        if (found.second) {
            type->forEachField([&](const FieldInfo& f) {
                if (f.required) fields.push_back(&f);
            });
        }
        for (const FieldInfo* f : fields) {
            // Looks at the component's value, not at the JSON, so a reference that already has a
            // value passes although this file does not mention it. The JSON only decides the
            // message: a key that is present but empty is reported at the field, an absent one at
            // the component.
            if (!emptyReference(f->get(p.component))) continue;
            if (p.fields->contains(f->name)) {
                return fail(componentPath(p) + JsonFile::pointerStep(f->name),
                            "required reference \"" + f->name + "\" of " + type->name +
                                " cannot be empty (expected " + f->expected + ")");
            }
            return fail(componentPath(p), "required reference \"" + f->name + "\" of " +
                                              type->name + " is not set (expected " + f->expected +
                                              ")");
        }
    }
}

}  // namespace sb
