/*
 * Registers the probe components, so that scripts can reach their fields and operations by name,
 * and gives two of them the per-frame work that records Escape or draws a number.
 */
#include "RunnerProbes.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace sb::test {

SB_REFLECT(RpGauge, Behaviour) {
    r.field("level", &RpGauge::level).describe("How full the gauge is");
    r.field("ticks", &RpGauge::ticks);
    r.field("on", &RpGauge::on);
    r.field("label", &RpGauge::label);
    r.field("offset", &RpGauge::offset);
    r.field("turn", &RpGauge::turn);
    r.field("slots", &RpGauge::slots);
    r.field("buddy", &RpGauge::buddy);
    r.field("none", &RpGauge::none);
    r.field("twin", &RpGauge::twin);
    r.field("adopted", &RpGauge::adopted);
    r.staticField("total", &RpGauge::total);
    r.op("reset", &RpGauge::reset);
    r.op("add", &RpGauge::add);
    r.op("scale", &RpGauge::scale);
    r.op("toggle", &RpGauge::toggle);
    r.op("setLabel", &RpGauge::setLabel);
    r.op("adopt", &RpGauge::adopt);
    r.op("boom", &RpGauge::boom);
}

void RpKeys::onFrame() {
    Input& in = Input::of(world());
    // Down is asked before held, so the first frame of a press records "down" and later ones
    // "held". "up" is appended, so it can follow either word within one frame.
    std::string s = in.getKeyDown(Key::Escape) ? "down" : in.getKey(Key::Escape) ? "held" : "";
    if (in.getKeyUp(Key::Escape)) s += "up";
    frames.push_back(s.empty() ? "-" : s);
}
SB_REFLECT(RpKeys, Behaviour) {}

void RpDice::onFrame() {
    value = world().random().range(0, 1'000'000);
}
SB_REFLECT(RpDice, Behaviour) {
    r.field("value", &RpDice::value);
}

}  // namespace sb::test
