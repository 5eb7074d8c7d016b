/*
 * Registers the recorder's handlers by name, so buttons can call them through bindings.
 */
#include "UiTestSupport.h"

namespace sb::test {

SB_REFLECT(UiRecorder, Behaviour) {
    r.op("down", &UiRecorder::down);
    r.op("up", &UiRecorder::up);
    r.op("click", &UiRecorder::click);
    r.op("value", &UiRecorder::value);
}

}  // namespace sb::test
