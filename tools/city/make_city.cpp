// Writes the gameplay scenes of the city from a plan: the street grid and its road graph,
// pavements and crossings, buildings, a park, parking lots, the harbour and its water, the
// traffic and the passers-by, lighting for the time of day, and the player's start.
//
//   make_city OUTDIR [--rig]
//
// writes OUTDIR/City.json, OUTDIR/The City 1.json and OUTDIR/The City 3.json. With --rig the
// scenes hold the level rig (player, controls, camera, HUD) at the player's start; without it
// a plain camera looks over the streets. The same plan always gives the same files.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "CityPlan.h"
#include "CityWriter.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: make_city OUTDIR [--rig]\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    bool rig = false;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--rig") {
            rig = true;
        } else {
            std::cerr << "make_city: unknown option " << argv[i] << "\n";
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    for (const city::Plan& plan : city::allPlans()) {
        const auto file = out / (plan.sceneName + ".json");
        city::Writer writer(plan, rig);
        const std::string text = writer.write();
        const auto tmp = file.string() + ".tmp";
        {
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            f << text;
            if (!f) {
                std::cerr << "make_city: cannot write " << tmp << "\n";
                return 1;
            }
        }
        std::filesystem::rename(tmp, file, ec);
        if (ec) {
            std::cerr << "make_city: cannot write " << file << ": " << ec.message() << "\n";
            return 1;
        }
    }
    return 0;
}
