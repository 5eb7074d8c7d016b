#pragma once

#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "support/TestWorld.h"

namespace sb::test {

// Records the bound operations the UI runs, as "<object> <op>[ <arg>]".
class UiRecorder : public Behaviour {
  public:
    static inline std::vector<std::string> calls;
    void down() { calls.push_back(name() + " down"); }
    void up() { calls.push_back(name() + " up"); }
    void click() { calls.push_back(name() + " click"); }
    void value(float v) { calls.push_back(name() + " value " + std::to_string(v)); }
};

// A 800 x 480 screen with one canvas; helpers to put rectangles, pictures and buttons on it.
class UiFixture {
  public:
    TestWorld tw;
    Input& input = Input::of(tw.world());
    SceneObject& canvasObject = tw.object("Canvas");
    Canvas& canvas = canvasObject.add<Canvas>();

    UiFixture() { UiRecorder::calls.clear(); }

    // A rectangle anchored at the canvas's bottom-left corner: x, y, w, h in reference pixels.
    SceneObject& rect(const std::string& name, float x, float y, float w, float h,
                      SceneObject* parent = nullptr) {
        SceneObject& o = tw.object(name, parent ? parent : &canvasObject);
        o.add<UiRect>().place(Vec2(0), Vec2(x, y), Vec2(w, h), Vec2(0));
        return o;
    }
    Image& picture(const std::string& name, float x, float y, float w, float h,
                   SceneObject* parent = nullptr) {
        return rect(name, x, y, w, h, parent).add<Image>();
    }
    // A button with a picture whose down, up and click are recorded under its name.
    Button& button(const std::string& name, float x, float y, float w, float h,
                   SceneObject* parent = nullptr) {
        SceneObject& o = rect(name, x, y, w, h, parent);
        o.add<Image>();
        o.add<UiRecorder>();
        Button& b = o.add<Button>();
        b.onDown = binding(o, "down");
        b.onUp = binding(o, "up");
        b.onClick = binding(o, "click");
        return b;
    }
    static OpBinding binding(SceneObject& target, const std::string& op) {
        OpBinding b;
        b.target.reset(&target);
        b.component = "UiRecorder";
        b.op = op;
        return b;
    }

    // A press and release at a window position (top-left origin), one frame each.
    void tap(Vec2 at) {
        input.injectPointerDown(0, at);
        tw.frame();
        input.injectPointerUp(0, at);
        tw.frame();
    }
    // Window position of a reference point (bottom-left origin) at 800 x 480.
    static Vec2 screen(float x, float y) { return Vec2(x, 480 - y); }

    std::vector<std::string>& calls() { return UiRecorder::calls; }
};

}  // namespace sb::test
