// scopeline: the desktop game, or with --headless the same game without a window, driven by
// a scenario script.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/host/FrontEnd.h"
#include "app/host/GameHost.h"
#include "app/host/CommandLine.h"
#include "app/replay/RunRecorder.h"
#include "app/replay/RunReplay.h"
#include "app/script/ScriptRunner.h"
#include "platform/FieldReference.h"

using namespace scope;

namespace {

// Exit code 2 means the script could not be read or loaded, or the scene did not boot; otherwise
// the code is that of the autoplay or script run.
int runHeadless(const CommandLine& cl) {
    HostOptions o;
    o.dataDir = cl.data.empty() ? std::filesystem::path(SCOPELINE_DATA_DIR) : cl.data;
    o.profileDir = cl.profile;
    o.logFile = cl.log;
    o.seed = cl.seed;
    if (cl.clockStart) o.clockStart = *cl.clockStart;
    o.fps = cl.fps;
    o.sway = cl.sway;
    std::string scriptText;
    std::string error;
    // Read before the host is built, so an unreadable script returns without leaving a recording
    // behind.
    if (!cl.script.empty() && !ScriptRunner::readFile(cl.script, scriptText, error)) {
        std::cerr << "scopeline: " << error << '\n';
        return 2;
    }
    GameHost host(o);
    RunRecorder* recorder = nullptr;
    if (!cl.noRecord) {
        RunRecorder::Options ro;
        ro.startScene = cl.startScene;
        ro.mode = cl.autoplay ? "autoplay" : "headless";
        // Started before boot, so the first line holds the settings as the run found them. A null
        // result only means the run goes unrecorded.
        recorder = RunRecorder::start(host, ro);
    }
    // Returns from here on go through this, so that the recording gets its end line and a nonzero
    // code also leaves a copy beside the debug log.
    auto done = [&](int rc) {
        if (recorder) recorder->finish(rc);
        return rc;
    };
    // The same sum as GameHost::fixedStep(), so the recorder finds the two equal and writes no
    // frame times.
    const float dt = 1.0f / static_cast<float>(cl.fps);
    // -1 means no limit. With neither a limit nor a script, 600 frames run: 10 seconds of game
    // time at 60 fps.
    long long framesLeft = cl.maxFrames ? *cl.maxFrames : (cl.script.empty() ? 600 : -1);
    bool outOfFrames = false;
    auto step = [&] {
        // With a limit of 2, two calls run frames and the third asks to quit without running one.
        if (framesLeft == 0) {
            outOfFrames = true;
            host.runtime().platform().Quit();
            return;
        }
        if (framesLeft > 0) --framesLeft;
        host.frame(dt);
    };
    ScriptRunner runner(host.runtime(), dt, step);
    if (!runner.load(scriptText, cl.script.string(), error)) {
        std::cerr << error << '\n';
        return done(2);
    }
    if (!host.boot(cl.startScene, error)) {
        std::cerr << "scopeline: " << error << '\n';
        return done(2);
    }
    // Autoplay takes the script's place and gets dt, not step, so framesLeft does not count its
    // frames.
    if (cl.autoplay) return done(FrontEnd::runAutoplay(host, cl.quest, cl.story, dt));
    int rc = runner.run(std::cout, std::cerr);
    if (rc == 0 && cl.script.empty())
        while (!host.runtime().platform().quitRequested) step();
    // Running out of frames leaves the exit code at 0; only this note tells.
    if (outOfFrames && rc == 0) std::cerr << "scopeline: stopped after --max-frames\n";
    return done(rc);
}

int runReplay(const CommandLine& cl) {
    if (!cl.headless)
        std::cerr << "scopeline: recordings replay headless in this build; playing " << cl.replay.string()
                  << " without a window\n";
    ReplayOptions o;
    o.file = cl.replay;
    o.dataDir = cl.data.empty() ? std::filesystem::path(SCOPELINE_DATA_DIR) : cl.data;
    o.profileDir = cl.profile;
    o.logFile = cl.log;
    o.untilFrame = cl.untilFrame;
    return RunReplay::run(o, std::cout, std::cerr);
}

// The desktop game lives in its own program beside this one, so that a headless run never
// loads the window, graphics and sound libraries (a fifth of a short mission's time). This
// program becomes it, in the same process, with the same arguments.
int runDesktop(const CommandLine& cl, char** argv) {
#ifdef SCOPELINE_DESKTOP_PROGRAM
    if (!FrontEnd::hasDesktop()) {
        std::error_code ec;
        // The link names the running program itself, even when argv[0] is a bare name found
        // through PATH.
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        const std::filesystem::path desktop = (ec ? std::filesystem::path(argv[0]) : self).parent_path() / SCOPELINE_DESKTOP_PROGRAM;
        // Returns only on failure, so what follows is the error path.
        execv(desktop.c_str(), argv);
        std::cerr << "scopeline: cannot start the desktop game " << desktop.string() << ": " << std::strerror(errno) << '\n';
        return 2;
    }
#else
    (void)argv;
#endif
    return FrontEnd::runDesktop(cl);
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cl;
    std::string error;
    if (!cl.parse(std::vector<std::string>(argv + 1, argv + argc), error)) {
        std::cerr << "scopeline: " << error << '\n' << CommandLine::usage();
        return 2;
    }
    if (cl.help) {
        std::cout << CommandLine::usage();
        return 0;
    }
    if (cl.listTypes) {
        std::cout << fieldReference();
        return 0;
    }
    // A replay wins over the other modes, and autoplay runs without a window even when --headless
    // is not given.
    if (!cl.replay.empty()) return runReplay(cl);
    if (cl.headless || cl.autoplay) return runHeadless(cl);
    return runDesktop(cl, argv);
}
