#pragma once

#include <memory>

namespace bench {

// The baseline of a plain virtual call. The derived class lives in its own file so the
// compiler cannot see it at the call site and must make a real indirect call, as the World does.
struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void tick() = 0;
};

std::unique_ptr<PlainBase> makePlainCounter();

}  // namespace bench
