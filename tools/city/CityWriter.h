#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "CityPlan.h"

namespace city {

using J = nlohmann::ordered_json;
using V3 = std::array<float, 3>;

// Turns one plan into the text of its scene file.
class Writer {
  public:
    Writer(const Plan& plan, bool withRig);
    std::string write();

  private:
    // Geometry of the plan
    V3 node(int col, int row) const;
    int nodeIndex(int col, int row) const { return row * (plan_.cols + 1) + col; }
    V3 blockCentre(int col, int row) const;
    float slabHalf() const { return (plan_.pitch - plan_.roadWidth) / 2; }
    bool isPark(int col, int row) const;
    bool isParking(int col, int row) const;
    bool isPlaza(int col, int row) const;
    bool linkDropped(int a, int b) const;

    // Random numbers that are the same on every machine
    float rnd();
    float rnd(float lo, float hi) { return lo + (hi - lo) * rnd(); }
    int rndInt(int n);

    J lighting() const;
    J viewer() const;
    J ground() const;
    J roads();
    J blocks();
    J buildingBlock(int col, int row);
    J parkBlock(int col, int row, int span);
    J parkingBlock(int col, int row);
    J plazaBlock(int col, int row);
    void streetFurniture(J& children, int col, int row, float half, bool trees);
    J harbour();
    J water() const;
    J traffic() const;
    J walkers();
    J building(const std::string& name, float x, float z, float w, float d, float h, float yaw);
    J kiosk(float x, float z, float yaw);
    J enemies() const;

    const Plan& plan_;
    bool withRig_;
    uint32_t state_;
    std::vector<std::pair<int, int>> links_;
    std::set<std::pair<int, int>> dropped_;
    // Building blocks passers-by walk around, in the order they were laid out.
    std::vector<std::array<int, 2>> walkBlocks_;
    int buildings_ = 0;
    int kiosks_ = 0;
    // Where the rocket towers of the later worlds stand, in the order they were laid out.
    std::vector<V3> towerSpots_;
    std::vector<V3> vanSpots_;  // and the armed vans
};

}  // namespace city
