#pragma once

#include "app/Frontend.h"

namespace sb {

// No window and no drawing: frames of a fixed length, one after another as fast as the CPU
// allows. The World's real time is then the sum of the frame times, so a run repeats exactly.
class HeadlessFrontend : public Frontend {
  public:
    explicit HeadlessFrontend(float frameTime) : frameTime_(frameTime) {}
    bool beginFrame() override { return true; }
    float frameTime() override { return frameTime_; }

  private:
    float frameTime_;
};

}  // namespace sb
