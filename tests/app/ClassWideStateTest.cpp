// Class-wide (static) state of the game's classes: every piece is registered with the value it
// starts the process with, and a test world puts all of it back, so that what one test leaves
// behind never reaches the next.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "ads/AdIDs.h"
#include "ads/MainAdsManagerController.h"
#include "ads/MainMenuAdStarter.h"
#include "mission/InterstitialPlacements.h"
#include "mission/TimeController_QVD1.h"
#include "mission/startmission_QVD1.h"
#include "platform/core/Reflection.h"
#include "player/Helicoptercontroler.h"
#include "player/RoboTransformControler_QVD1.h"
#include "state/GlobalScripts.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

// A layer that requests nothing: only its being installed matters here.
struct StubPlacements : InterstitialPlacements {
    bool checkFull_Pause() const override { return false; }
    bool checkFull_SuccessFail() const override { return false; }
    int pausecount() const override { return 0; }
    void setPausecount(int) override {}
    void show_AD_Inster_NOW(int) override {}
};

struct LeakCase {
    const char* name;
    std::function<void(test::TestWorld&)> change;  // inside the first world
    std::function<bool()> atStart;                 // in the next one
};

// Values of each kind: numbers, flags that start true or false, texts, lists, the reward event's
// listeners and a raw pointer to the installed ad layer (which would dangle).
TEST(ClassWideState, WhatOneTestWorldChangesIsBackAtItsStartValueInTheNext) {
    static StubPlacements stub;
    const LeakCase cases[] = {
        {"RoboTransformControler_QVD1::carshitcount",
         [](test::TestWorld&) { RoboTransformControler_QVD1::carshitcount = 9; },
         [] { return RoboTransformControler_QVD1::carshitcount == 0; }},
        {"RoboTransformControler_QVD1::flymode",
         [](test::TestWorld&) { RoboTransformControler_QVD1::flymode = true; },
         [] { return !RoboTransformControler_QVD1::flymode; }},
        {"GlobalScripts::CurrLevelIndex",
         [](test::TestWorld&) { GlobalScripts::CurrLevelIndex = 12; },
         [] { return GlobalScripts::CurrLevelIndex == 0; }},
        {"startmission_QVD1::again", [](test::TestWorld&) { startmission_QVD1::again = false; },
         [] { return startmission_QVD1::again; }},
        {"MainMenuAdStarter::onetime", [](test::TestWorld&) { MainMenuAdStarter::onetime = false; },
         [] { return MainMenuAdStarter::onetime; }},
        {"TimeController_QVD1::isTimeOver",
         [](test::TestWorld&) { TimeController_QVD1::isTimeOver = true; },
         [] { return !TimeController_QVD1::isTimeOver; }},
        {"Helicoptercontroler::heli_trans_up_check",
         [](test::TestWorld&) { Helicoptercontroler::heli_trans_up_check = true; },
         [] { return !Helicoptercontroler::heli_trans_up_check; }},
        {"AdIDs::FB_InterId", [](test::TestWorld&) { AdIDs::FB_InterId = "fb-1"; },
         [] { return AdIDs::FB_InterId.empty(); }},
        {"AdIDs::AdOrders",
         [](test::TestWorld&) {
             AdIDs::AdOrders.push_back({0, "fb", 0});
         },
         [] { return AdIDs::AdOrders.empty(); }},
        {"MainAdsManagerController::videocomplete",
         [](test::TestWorld&) {
             MainAdsManagerController::videocomplete.add([](Object*, const void*) {});
         },
         [] { return MainAdsManagerController::videocomplete.count() == 0; }},
        {"InterstitialPlacements::installed_",
         [](test::TestWorld&) { InterstitialPlacements::install(&stub); },
         [] { return InterstitialPlacements::installed() == nullptr; }},
    };
    const auto registered = TypeRegistry::get().classWideState();
    for (const LeakCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(registered, ::testing::Contains(std::string(c.name)));
        {
            test::TestWorld first;
            c.change(first);
            EXPECT_FALSE(c.atStart()) << "the case changes nothing";
        }
        test::TestWorld next;
        EXPECT_TRUE(c.atStart());
    }
}

// Every class-wide field scripts can reach, changed through the registry in one world (a flag
// flipped, a number moved, a text extended), reads its start value again in the next.
TEST(ClassWideState, EveryStaticFieldChangedInOneWorldReadsItsStartValueInTheNext) {
    struct Changed {
        std::string name;
        const FieldInfo* field;
        std::string atStart;
    };
    std::vector<Changed> changed;
    {
        test::TestWorld first;
        for (const TypeInfo* type : TypeRegistry::get().all()) {
            for (const FieldInfo& f : type->fields) {
                if (!f.isStatic) continue;
                const Value before = f.get(nullptr);
                Value other;
                if (const bool* b = before.as<bool>()) {
                    other = Value(!*b);
                } else if (const int64_t* i = before.as<int64_t>()) {
                    other = Value(*i + 7);
                } else if (const double* d = before.as<double>()) {
                    other = Value(*d + 1.5);
                } else if (const std::string* s = before.as<std::string>()) {
                    other = Value(*s + "-changed");
                } else {
                    continue;  // references and lists: the table above
                }
                const std::string name = type->name + "::" + f.name;
                ASSERT_EQ(f.assign(nullptr, other), "") << name;
                ASSERT_NE(f.get(nullptr).toString(), before.toString()) << name;
                changed.push_back({name, &f, before.toString()});
            }
        }
    }
    test::TestWorld next;
    std::set<std::string> names;
    for (const Changed& c : changed) {
        names.insert(c.name);
        EXPECT_EQ(c.field->get(nullptr).toString(), c.atStart) << c.name;
    }
    // The sweep reaches the game's own flags and counters, not only a test's.
    for (const char* name :
         {"RoboTransformControler_QVD1::carshitcount", "StartImagecontroller::firstcount",
          "AdIDs::checkFull_Pause", "PlaneControler::plane_trans_check",
          "GlobalScripts::CurrMissionIndex"})
        EXPECT_TRUE(names.count(name)) << name;
}

// What a scan of the game's sources finds as class-wide state: static data members and
// function-local statics (`static T name;`, `static inline T name = ...;`) and variables at
// namespace scope of a .cpp file, unless constant. Named by the file's class: one class a file.
std::set<std::string> classWideStateInSources(const fs::path& src) {
    // No nested repetition: std::regex backtracks, and a long line must not take minutes.
    static const std::regex member(
        R"(^\s*static\s+(?:inline\s+)?([^=;(){}]*?[\s*&])(\w+)\s*(?:=[^;]*|\{[^;]*\})?;\s*$)");
    static const std::regex global(
        R"(^([A-Za-z_][^=;(){}]*?[\s*&])(\w+)\s*(?:=[^;]*|\{[^;]*\})?;\s*$)");
    static const std::regex keyword(
        R"(^(return|using|namespace|template|class|struct|enum|typedef|friend|extern|static_assert|goto|delete|throw)\b)");
    auto constant = [](std::string type) {
        if (type.find("constexpr") != std::string::npos) return true;
        const size_t star = type.rfind('*');
        if (star != std::string::npos) type = type.substr(star);
        return std::regex_search(type, std::regex(R"(\bconst\b)"));
    };
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path& p = entry.path();
        if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp"))
            continue;
        // The game's folders only: not the engine nor the executable's glue.
        const std::string top = fs::relative(p, src).begin()->string();
        if (top == "platform" || top == "app") continue;
        std::ifstream in(p);
        for (std::string line; std::getline(in, line);) {
            if (const size_t comment = line.find("//"); comment != std::string::npos)
                line.erase(comment);
            std::smatch m;
            const bool isStatic = std::regex_match(line, m, member);
            const bool isGlobal = !isStatic && p.extension() == ".cpp" && !line.empty() &&
                                  line[0] != ' ' && line[0] != '#' && line[0] != '}' &&
                                  !std::regex_search(line, keyword) &&
                                  std::regex_match(line, m, global);
            if (!isStatic && !isGlobal) continue;
            const std::string type = m[1].str();
            if (constant(type) || type.find("::") == type.size() - 2) continue;
            found.insert(p.stem().string() + "::" + m[2].str());
        }
    }
    return found;
}

// State scoped by an object that puts it back when it goes (a test world must not clear it under
// a test that holds such an object), or that cannot outlive what it names.
const std::map<std::string, const char*> kScoped = {
    {"PlayerState::p", "reads null once the controller that published it is gone"},
};

TEST(ClassWideState, EveryPieceInTheGamesSourcesIsRegistered) {
    const auto found = classWideStateInSources(fs::path(SHIFTBOT_SOURCE_DIR) / "src");
    const auto list = TypeRegistry::get().classWideState();
    const std::set<std::string> registered(list.begin(), list.end());
    // The scan sees what it should: a member, an inline one and a function-local one.
    for (const char* known : {"RoboTransformControler_QVD1::flymode", "AdIDs::AdOrders",
                              "MenuMusic::current", "InterstitialPlacements::installed_"})
        EXPECT_TRUE(found.count(known)) << known;
    for (const auto& [name, why] : kScoped)
        EXPECT_TRUE(found.count(name)) << name << " is exempted but no longer in the sources";
    for (const std::string& name : found) {
        if (kScoped.count(name)) continue;
        EXPECT_TRUE(registered.count(name))
            << name << " is class-wide state without a registration: register it beside the "
            << "class (r.staticField, or r.classWide for what scripts need not reach), so that "
            << "test worlds put it back";
    }
}

}  // namespace
}  // namespace sb
