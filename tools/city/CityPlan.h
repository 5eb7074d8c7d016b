#pragma once

// What a city scene is made of: the grid, which blocks are parks or parking, the harbour, the
// traffic and the look of the time of day. Sizes in metres.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace city {

using Color = std::array<float, 3>;

struct Look {
    Color skyTop, skyHorizon, skyGround;
    Color fogColor;
    float fogStart, fogEnd;
    std::array<float, 3> sunEuler;  // the sun's rotation (degrees)
    Color sunColor;
    float sunIntensity;
    Color ambient;
    bool night;  // lamps and windows lit
    std::vector<Color> facades;
};

enum class BlockKind { Buildings, Park, Parking, Plaza };

struct Plan {
    std::string sceneName;
    std::string description;
    uint32_t seed;
    int cols, rows;       // blocks along X and Z
    float pitch;          // distance between road centre lines
    float roadWidth = 8;  // two lanes of 4 m
    float sidewalk = 3;
    // Building heights: tallest in the middle of the grid, lowest at its edges.
    float centreHeight, edgeHeight;
    float lowRiseShare;  // share of lots that get a low shop/warehouse whatever the district
    // Blocks by (col, row); a park of two blocks side by side along X drops the road between.
    std::vector<std::array<int, 2>> parkBlocks;
    std::vector<std::array<int, 2>> parkingBlocks;
    std::vector<std::array<int, 2>> plazaBlocks;
    int startCol;  // the harbour access road where the player starts, at this column's road
    int trafficCars;
    int pedestrianLoops;
    Look look;
};

const std::vector<Plan>& allPlans();

}  // namespace city
