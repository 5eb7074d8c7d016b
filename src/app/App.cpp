#include "app/App.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "ads/ReaderXMLController.h"
#include "app/AppOptions.h"
#include "app/Frontend.h"
#include "app/Glossary.h"
#include "app/HeadlessFrontend.h"
#include "app/MainLoop.h"
#include "app/Monkey.h"
#include "app/RunStats.h"
#include "app/SaveNotice.h"
#include "app/ScriptRunner.h"
#include "menus/GameSettings.h"
#include "menus/LevelButtonsCheck.h"
#include "platform/audio/AudioMixer.h"
#include "platform/content/ContentCheck.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/packages/browser/Application.h"
#include "platform/store/Prefs.h"
#include "platform/store/SaveSystem.h"
#include "platform/store/Store.h"
#include "platform/ui/UiSystem.h"
#include "state/GlobalScripts.h"
#include "state/LevelTable.h"
#include "world/AutoPlay.h"

namespace sb {

namespace {

// The gameplay scene that --level starts.
constexpr const char* kGameplayScene = "City";

std::unique_ptr<Frontend> makeFrontend(const AppOptions& o, std::ostream& err) {
    const float fixed = 1.0f / static_cast<float>(o.fps);
    if (o.headless && !o.offscreen) return std::make_unique<HeadlessFrontend>(fixed);
    const auto& factory = Frontend::windowed();
    if (!factory) {
        err << (o.offscreen ? "Offscreen rendering is not available in this build yet"
                            : "The game window is not available in this build yet")
            << "; run without it with --headless (for example: shiftbot --headless --script "
               "FILE).\n";
        return nullptr;
    }
    FrontendOptions fo;
    fo.offscreen = o.offscreen;
    fo.width = o.windowWidth;
    fo.height = o.windowHeight;
    fo.maxFps = o.maxFps;
    // A script in a web page runs as it does headless, frame by frame of fixed length, only
    // drawn as well.
    const bool pageScript = MainLoop::inBrowserPage() && !o.script.empty();
    fo.fixedFrameTime = o.headless || o.offscreen || pageScript ? fixed : 0.0f;
    // The saved screen mode holds from the first frame, not from when a menu first shows.
    fo.fullscreen = GameSettings::fullscreen();
    std::string error;
    auto frontend = factory(fo, error);
    // One sentence, so the reason and the way out are read together.
    if (!frontend)
        err << "Cannot open the game window (" << error
            << "); run the game without one with --headless, for example: shiftbot --headless "
               "--script FILE\n";
    return frontend;
}

}  // namespace

int App::main(int argc, const char* const* argv, const std::vector<std::string>& defaultContent) {
    AppOptions options;
    if (auto code = AppOptions::parse(argc, argv, options, std::cout, std::cerr)) return *code;
    if (options.contentDirs.empty()) options.contentDirs = defaultContent;
    const int code = run(options, std::cout, std::cerr);
    if (MainLoop::inBrowserPage()) {
        // A script run in a page ends here, after frames that went back to the browser in
        // between: the exit status goes to the page (which prints it) only through exit().
        std::cout.flush();
        std::cerr.flush();
        std::exit(code);
    }
    return code;
}

int App::run(const AppOptions& o, std::ostream& out, std::ostream& err) {
    const std::vector<std::filesystem::path> roots(o.contentDirs.begin(), o.contentDirs.end());
    Assets::setContentRoots(roots);
    ReaderXMLController::configPath = o.adsConfig;
    if (!o.describe.empty() || o.describeAll) {
        Glossary glossary(TypeRegistry::get().all());
        if (!o.describeAll) return glossary.describe(o.describe, o.markdown, out, err);
        if (o.markdown)
            glossary.writeAllMarkdown(out);
        else
            glossary.writeAllText(out);
        const auto missing = glossary.undescribed();
        for (const std::string& name : missing)
            err << "no description: " << name << '\n';
        return missing.empty() ? 0 : 1;
    }
    if (o.checkContent) {
        ContentCheck::Result r = ContentCheck::run(roots);
        if (!r.ok) {
            err << r.error.text() << '\n';
            return 1;
        }
        // The files load; the selection screens' buttons must also start the levels the
        // level table has where they stand.
        if (ContentError e = menus::checkLevelButtons(LevelTable::game()); !e.empty()) {
            err << e.text() << '\n';
            return 1;
        }
        out << "content ok: " << r.filesChecked << " files\n";
        return 0;
    }

    auto platform = parsePlatform(o.platform);
    Input::setPlatform(platform.value_or(Platform::Desktop));
    // The store of an earlier run in this process lets go of its folder (and saves) first.
    Prefs::install(nullptr);
    Prefs::install(std::make_shared<Store>(o.saveDir.empty() ? Store::defaultDirectory()
                                                             : std::filesystem::path(o.saveDir)));
    Application::clearQuitRequest();
    Application::onFullscreenChosen(&GameSettings::rememberFullscreen);

    std::ifstream scriptFile;
    std::istream* script = nullptr;
    if (o.script == "-") {
        script = &std::cin;
    } else if (!o.script.empty()) {
        // A folder opens like a file and then reads as nothing: a run that would do nothing
        // and pass.
        std::error_code ec;
        if (std::filesystem::is_directory(o.script, ec)) {
            err << "cannot run the script " << o.script << ": it is a folder, not a file\n";
            return 2;
        }
        scriptFile.open(o.script);
        if (!scriptFile) {
            err << "cannot open the script " << o.script << '\n';
            return 2;
        }
        script = &scriptFile;
    }

    auto frontend = makeFrontend(o, err);
    if (!frontend) return 2;

    World world(o.seed);
    // Input first: the UI reads the snapshot input takes at the start of each frame.
    Input::of(world);
    UiSystem::of(world);
    SceneManager& scenes = SceneManager::of(world);
    SaveSystem::of(world);
    // Up from the first frame when this copy cannot save (another copy has the folder).
    SaveNotice::install(world);
    frontend->attach(world);
    // Whatever shows or renders the game plays its sound; a headless run only when asked.
    // Without an output the mixer logs why and the game goes on silently.
    AudioMixer& mixer = AudioMixer::of(world);
    if (!o.headless || o.offscreen || o.audio) mixer.openDevice();
    GameSettings::applyVolumes(world);
    Input& input = Input::of(world);

    RunStats stats;
    auto frame = [&]() -> bool {
        stats.beginFrame();
        if (!frontend->beginFrame()) return false;
        // A window that is not in front (or an app sent to the background) is silent.
        mixer.setSilenced(!input.hasFocus());
        world.frame(frontend->frameTime());
        frontend->endFrame();
        stats.endFrame();
        return !Application::quitRequested();
    };
    // Runs that step frames themselves hand the page back to the browser after each frame, so
    // that it is drawn and the page's input arrives (nothing on the desktop).
    auto steppedFrame = [&]() -> bool {
        const bool going = frame();
        MainLoop::yieldToBrowser();
        return going;
    };
    ScriptRunner::Host host;
    host.frame = steppedFrame;
    host.frameTime = 1.0f / static_cast<float>(o.fps);
    if (frontend->canScreenshot()) {
        host.screenshot = [&](const std::string& file, std::string& error) {
            return frontend->screenshot(file, error);
        };
    }
    // Made before the first scene starts, so that `expect log` sees every line of the run.
    ScriptRunner runner(world, host, out, err);

    bool started;
    if (o.level) {
        GlobalScripts::CurrLevelIndex = *o.level;
        GlobalScripts::CurrMissionIndex = LevelTable::of(world).worldOf(*o.level) - 1;
        started = scenes.loadScene(kGameplayScene);
    } else if (!o.scene.empty()) {
        started = scenes.loadScene(o.scene);
    } else {
        started = scenes.loadScene(0);
    }
    if (!started) {
        err << "cannot start: " << scenes.lastError() << '\n';
        return 2;
    }

    if (o.autoplay) {
        SceneObject& bot = world.createObject("AutoPlay");
        bot.add<AutoPlay>();
        world.keepAcrossLoads(bot);
    }

    auto finish = [&] {
        // Whatever the last frame changed, and a save still being retried, get one more try.
        Prefs::current().flush();
        if (o.stats) stats.print(out, world);
    };
    int code = 0;
    if (script) {
        code = runner.run(*script, o.script == "-" ? "stdin" : o.script);
    } else if (o.monkeySeconds) {
        Monkey monkey(world, {steppedFrame, host.frameTime}, o.seed);
        code = monkey.run(*o.monkeySeconds, out);
    } else {
        // The same frame as above, once per browser frame in a page.
        MainLoop::run(frame, finish);
        return code;
    }
    finish();
    return code;
}

}  // namespace sb
