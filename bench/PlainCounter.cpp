/*
 * Implements the tick interface with a counter; callers get it from the factory and see only the
 * base type.
 */
#include "PlainCounter.h"

#include <benchmark/benchmark.h>

namespace bench {
namespace {
struct PlainCounter : PlainBase {
    int ticks = 0;
    // DoNotOptimize keeps the increment from being removed, since nothing here reads the count.
    void tick() override { benchmark::DoNotOptimize(++ticks); }
};
}  // namespace

std::unique_ptr<PlainBase> makePlainCounter() {
    return std::make_unique<PlainCounter>();
}

}  // namespace bench
