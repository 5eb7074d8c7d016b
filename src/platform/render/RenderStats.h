#pragma once

namespace sb {

// What the last frame cost, for benchmarks and the automation's statistics.
struct RenderStats {
    int drawCalls = 0;  // everything: sky, mesh batches, UI
    int batches = 0;    // instanced mesh draws
    int instances = 0;  // meshes drawn
    int culled = 0;     // meshes left out as outside the view
    long long frames = 0;
};

}  // namespace sb
