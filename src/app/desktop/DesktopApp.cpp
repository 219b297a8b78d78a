#include "app/desktop/DesktopApp.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "app/desktop/AdOverlay.h"
#include "app/desktop/CameraView.h"
#include "app/desktop/DesktopInput.h"
#include "app/desktop/DesktopOverlays.h"
#include "app/desktop/DesktopWindow.h"
#include "app/desktop/FontAtlas.h"
#include "app/desktop/FrameTarget.h"
#include "app/desktop/KillPhoto.h"
#include "app/desktop/LinkNotice.h"
#include "app/desktop/SceneRenderer.h"
#include "app/desktop/Screenshot.h"
#include "app/desktop/SoundOutput.h"
#include "app/desktop/UiLayout.h"
#include "app/desktop/UiPainter.h"
#include "app/desktop/UiRenderer.h"
#include "app/desktop/UiStyle.h"
#include "app/host/FrontEnd.h"
#include "app/replay/RunRecorder.h"
#include "app/replay/RunReplay.h"
#include "app/script/ScriptRunner.h"

namespace scope {

namespace {
constexpr float kLongestFrame = 1.0f / 3.0f;  // seconds: a stall does not become a leap

std::filesystem::path builtInData() { return SCOPELINE_DATA_DIR; }

// The game's data folder file if it has one, else the built-in data folder's.
std::filesystem::path dataFile(const std::filesystem::path& data, const std::filesystem::path& rel) {
    // With the error code, a folder that cannot be read does not throw but counts as lacking the
    // file. The built-in path is returned unchecked.
    std::error_code ec;
    if (std::filesystem::exists(data / rel, ec)) return data / rel;
    return builtInData() / rel;
}
}  // namespace

struct DesktopApp::Impl {
    CommandLine cl;
    std::filesystem::path dataDir;
    bool offscreen = false;  // screenshot runs draw into `target`
    DesktopWindow window;
    std::unique_ptr<GameHost> host;
    std::unique_ptr<SceneRenderer> scene;
    std::unique_ptr<UiPainter> painter;
    std::unique_ptr<FrameTarget> target;
    std::unique_ptr<SoundOutput> sound;
    FontAtlas font;
    UiStyle style;
    UiLayout layout;
    DesktopInput input;
    OverlayTaps overlayTaps;
    std::string shownScene;  // the scene of the last frame put on the screen
    bool sdlInit = false;

    // This body runs before the members are destroyed, so the window is still open. Leaving it to
    // member order would destroy the sound before the host, as sound is declared later.
    ~Impl() {
        // GL objects go while the context is still there, the game before its sound.
        scene.reset();
        painter.reset();
        target.reset();
        host.reset();
        sound.reset();
    }

    // The one source of the frame's size for input, camera and drawing. Until start() has made the
    // target, an off-screen run also gets the window's size.
    void size(int& w, int& h) const {
        if (offscreen && target) {
            w = target->width();
            h = target->height();
        } else {
            window.drawableSize(w, h);
        }
    }
};

DesktopApp::DesktopApp(CommandLine cl) : impl_(std::make_unique<Impl>()) {
    impl_->cl = std::move(cl);
    // Reads the stored copy, since the parameter has just been moved from.
    impl_->offscreen = !impl_->cl.screenshot.empty();
    impl_->dataDir = impl_->cl.data.empty() ? builtInData() : impl_->cl.data;
}

DesktopApp::~DesktopApp() {
    // Copied out because the flag goes with impl_, and SDL_Quit() has to wait until the window is
    // destroyed.
    bool init = impl_->sdlInit;
    impl_.reset();
    if (init) SDL_Quit();
}

// Valid only once start() has made the host; before that the pointer is null.
GameHost& DesktopApp::host() { return *impl_->host; }
SceneRenderer& DesktopApp::sceneRenderer() { return *impl_->scene; }
const UiLayout& DesktopApp::layout() const { return impl_->layout; }
void DesktopApp::frameSize(int& w, int& h) const { impl_->size(w, h); }
bool DesktopApp::fullscreen() const { return impl_->window.fullscreen(); }

namespace {
// Not owned. run() sets it just around the script, so it is null again during interactive play.
DesktopApp* runningApp = nullptr;
}
DesktopApp* DesktopApp::running() { return runningApp; }

Vec2 DesktopApp::pixelsPerWindowUnit() const {
    const Impl& d = *impl_;
    if (!d.offscreen) return d.window.pixelRatio();
    // Window units map onto the off-screen frame, whatever size the window ended up.
    int w, h;
    d.size(w, h);
    int ww = 1, wh = 1;
    // A 1280 x 720 frame behind a 640 x 360 window gives a ratio of 2 on both axes. The lower
    // bound of 1 below avoids dividing by zero.
    SDL_GetWindowSize(d.window.handle(), &ww, &wh);
    return {static_cast<float>(w) / static_cast<float>(std::max(ww, 1)),
            static_cast<float>(h) / static_cast<float>(std::max(wh, 1))};
}

bool DesktopApp::start(std::string& error, const HostOptions* replayed) {
    Impl& d = *impl_;
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(0) != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return false;
    }
    d.sdlInit = true;
    DesktopWindow::Options wo;
    wo.width = d.cl.width;
    wo.height = d.cl.height;
    wo.fullscreen = d.cl.fullscreen && !d.offscreen;
    wo.hidden = d.offscreen;
    if (!d.window.open(wo, error)) return false;

    HostOptions o;
    o.dataDir = d.dataDir;
    o.profileDir = d.cl.profile;
    o.logFile = d.cl.log;
    o.seed = d.cl.seed;
    // The real clock, unless a start moment was asked for.
    o.followWallClock = !d.cl.clockStart;
    if (d.cl.clockStart) o.clockStart = *d.cl.clockStart;
    o.fps = d.cl.fps;
    // A player's hands sway; a script's aim is exact unless it asks for the sway.
    o.sway = d.cl.sway || d.cl.script.empty();
    if (replayed) o = *replayed;
    d.host = std::make_unique<GameHost>(o);
    Runtime& rt = d.host->runtime();
    if (!d.cl.noRecord && !replayed) {
        RunRecorder::Options ro;
        ro.startScene = d.cl.startScene;
        ro.mode = "desktop";
        RunRecorder::start(*d.host, ro);
    }

    std::vector<std::string> warnings;
    d.style = UiStyle::load(dataFile(d.dataDir, "ui/style.json"), warnings);
    for (const std::string& w : warnings) rt.log().Log("desktop: " + w);
    std::filesystem::path fontFile = FontAtlas::find(d.style.font);
    std::string fontError;
    if (fontFile.empty()) rt.log().Log("desktop: no font file \"" + d.style.font + "\" found; text will not be drawn");
    else if (!d.font.load(fontFile, d.style.fontSizes, fontError))
        rt.log().Log("desktop: " + fontError + "; text will not be drawn");

    d.scene = std::make_unique<SceneRenderer>();
    if (!d.scene->init(error)) return false;
    // Pictures at the size asked for: a screenshot run's, and a script's, whose pictures and
    // checks must not depend on how busy the machine is (the scale follows measured frame times).
    if (d.offscreen || !d.cl.script.empty()) d.scene->resolution().fix(1);
    d.painter = std::make_unique<UiPainter>();
    if (!d.painter->init(&d.font, error)) return false;
    if (d.offscreen) {
        d.target = std::make_unique<FrameTarget>();
        if (!d.target->create(d.cl.width, d.cl.height, error)) return false;
    }
    // Links go to the system's handler, except on the offscreen driver (tests, screenshots),
    // where there is nobody to see a browser or a mail program.
    const char* driver = SDL_GetCurrentVideoDriver();
    LinkNotice::install(rt, !d.offscreen && !(driver && std::string(driver) == "offscreen"));

    d.sound = std::make_unique<SoundOutput>(
        std::vector<std::filesystem::path>{d.dataDir / "audio", builtInData() / "audio"});
    d.sound->open(rt.log());
    return true;
}

bool DesktopApp::boot(std::string& error) { return impl_->host->boot(impl_->cl.startScene, error); }

void DesktopApp::pumpEvents() {
    Impl& d = *impl_;
    Runtime& rt = d.host->runtime();
    int w, h;
    d.size(w, h);
    Vec2 screen{static_cast<float>(w), static_cast<float>(h)};
    Vec2 ratio = pixelsPerWindowUnit();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        DesktopInput::Actions a;
        d.input.handle(e, rt, d.overlayTaps, screen, ratio, a);
        if (a.quit) rt.platform().Quit();
        if (a.toggleFullscreen && !d.offscreen) d.window.toggleFullscreen();
    }
    d.input.feedFrame(rt, screen);
}

void DesktopApp::step(float seconds) {
    Impl& d = *impl_;
    d.host->frame(seconds);
    int w, h;
    d.size(w, h);
    Runtime& rt = d.host->runtime();
    d.sound->update(rt, CameraView::of(rt, static_cast<float>(w) / static_cast<float>(h)));
    // Runs that draw only for their screenshots still draw the kill's frames, so the photo is
    // of the kill.
    if (d.offscreen && d.scene->killPhoto().wantsFrame(rt)) render();
}

void DesktopApp::render() {
    Impl& d = *impl_;
    Runtime& rt = d.host->runtime();
    int w, h;
    d.size(w, h);
    if (d.offscreen) d.target->bind();
    else FrameTarget::bindDefault();
    CameraView view = CameraView::of(rt, static_cast<float>(w) / static_cast<float>(h));
    d.scene->render(rt, view, w, h);
    Vec2 screen{static_cast<float>(w), static_cast<float>(h)};
    d.layout.build(rt, screen);
    d.painter->setPicture("killphoto", d.scene->killPhoto().photo(rt), d.scene->killPhoto().photoAspect());
    d.painter->begin(rt, w, h);
    UiRenderer::draw(d.layout, *d.painter, d.style);
    for (const DesktopOverlays::Entry& o : DesktopOverlays::all()) o.paint(*d.painter);
    AdOverlay::paintFor(*d.painter, d.style);
    d.painter->end();
    d.overlayTaps = d.painter->taps();
}

void DesktopApp::present() {
    Impl& d = *impl_;
    if (!d.offscreen) d.window.swap();  // offscreen, the picture is for the file
    // The first frame of a new scene is on the screen now: clicks from before it were meant
    // for the screen that is gone.
    const std::string& scene = d.host->runtime().activeScene();
    if (scene != d.shownScene) {
        d.shownScene = scene;
        d.input.screenShownAt(SDL_GetTicks());
    }
}

void DesktopApp::finishDrawing() { glFinish(); }

bool DesktopApp::saveScreenshot(const std::filesystem::path& file, std::string& error) {
    Impl& d = *impl_;
    int w, h;
    d.size(w, h);
    if (d.offscreen) d.target->bind();
    else {
        FrameTarget::bindDefault();
        // Reads the frame before it is swapped: call this after render() and before present(), as
        // a swap leaves the back buffer's contents undefined.
        glReadBuffer(GL_BACK);
    }
    return Screenshot::capture(file, w, h, error);
}

// The replay's frames in the window: drawn while the wall clock keeps up with the recorded
// pace (scaled by --speed), skipped when it falls behind, and waited for when ahead.
class DesktopApp::ReplayWindow final : public ReplayStage {
public:
    explicit ReplayWindow(DesktopApp& app) : app_(app), d_(*app.impl_) {}

    GameHost* open(const HostOptions& options, std::string& error) override {
        if (!app_.start(error, &options)) return nullptr;
        started_ = SDL_GetPerformanceCounter();
        return d_.host.get();
    }
    bool frame(float seconds) override {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) closed_ = true;
        if (closed_) return false;
        app_.step(seconds);
        if (d_.offscreen) return true;  // drawn once, for the screenshot
        due_ += static_cast<double>(seconds) / d_.cl.speed;
        double now = wallSeconds();
        if (now < due_ || now - drawnAt_ > kLongestUndrawn) {
            app_.render();
            app_.present();
            drawnAt_ = now;
            now = wallSeconds();
        }
        if (now < due_) SDL_Delay(static_cast<Uint32>((due_ - now) * 1000));
        return true;
    }
    bool finished(std::string& error) override {
        if (!d_.offscreen) return true;
        app_.render();
        return app_.saveScreenshot(d_.cl.screenshot, error);
    }

private:
    static constexpr double kLongestUndrawn = 0.1;  // seconds: a fast replay still moves on screen
    double wallSeconds() const {
        return static_cast<double>(SDL_GetPerformanceCounter() - started_) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    }
    DesktopApp& app_;
    Impl& d_;
    Uint64 started_ = 0;
    double due_ = 0, drawnAt_ = -1;
    bool closed_ = false;
};

int DesktopApp::replay() {
    Impl& d = *impl_;
    ReplayOptions o;
    o.file = d.cl.replay;
    o.dataDir = d.dataDir;
    o.profileDir = d.cl.profile;
    o.logFile = d.cl.log;
    o.untilFrame = d.cl.untilFrame;
    ReplayWindow window(*this);
    return RunReplay::run(o, window, std::cout, std::cerr);
}

int DesktopApp::run() {
    Impl& d = *impl_;
    if (!d.cl.replay.empty()) return replay();
    // The run's recording ends with the program's exit code.
    auto done = [&d](int rc) {
        if (d.host)
            if (auto* r = d.host->runtime().system<RunRecorder>()) r->finish(rc);
        return rc;
    };
    std::string error;
    if (!start(error)) {
        std::cerr << "scopeline: " << error << '\n';
        return done(2);
    }
    std::string scriptText;
    if (!d.cl.script.empty() && !ScriptRunner::readFile(d.cl.script, scriptText, error)) {
        std::cerr << "scopeline: " << error << '\n';
        return done(2);
    }
    Runtime& rt = d.host->runtime();
    const float fixedDt = 1.0f / static_cast<float>(d.cl.fps);
    long long framesLeft = d.cl.maxFrames ? *d.cl.maxFrames : -1;
    bool outOfFrames = false;
    auto fixedStep = [&] {
        if (framesLeft == 0) {
            outOfFrames = true;
            rt.platform().Quit();
            return;
        }
        if (framesLeft > 0) --framesLeft;
        pumpEvents();
        step(fixedDt);
        if (!d.offscreen) render();
        present();
    };
    ScriptRunner runner(rt, fixedDt, fixedStep);
    if (!runner.load(scriptText, d.cl.script.string(), error)) {
        std::cerr << error << '\n';
        return done(2);
    }
    if (!boot(error)) {
        std::cerr << "scopeline: " << error << '\n';
        return done(2);
    }
    runningApp = this;
    int rc = d.cl.script.empty() ? 0 : runner.run(std::cout, std::cerr);
    runningApp = nullptr;

    if (d.offscreen) {
        for (int i = 0; i < d.cl.screenshotFrames; ++i) {
            pumpEvents();
            step(fixedDt);
        }
        render();
        if (!saveScreenshot(d.cl.screenshot, error)) {
            std::cerr << "scopeline: " << error << '\n';
            return done(rc ? rc : 1);
        }
        return done(rc);
    }
    // On the offscreen driver nobody sees the window: the program ends with its script.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string(driver) == "offscreen") rt.platform().Quit();
    if (rc != 0 || rt.platform().quitRequested) {
        if (outOfFrames && rc == 0) std::cerr << "scopeline: stopped after --max-frames\n";
        return done(rc);
    }

    // Interactive play on measured time.
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    const double minFrame = d.window.vsync() ? 0.0 : 1.0 / d.cl.fps;  // no vsync: do not spin
    while (!rt.platform().quitRequested) {
        if (framesLeft == 0) {
            std::cerr << "scopeline: stopped after --max-frames\n";
            break;
        }
        if (framesLeft > 0) --framesLeft;
        pumpEvents();
        Uint64 now = SDL_GetPerformanceCounter();
        auto dt = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(freq));
        last = now;
        step(std::clamp(dt, 0.0f, kLongestFrame));
        render();
        present();
        if (minFrame > 0) {
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq);
            if (spent < minFrame) SDL_Delay(static_cast<Uint32>((minFrame - spent) * 1000));
        }
    }
    return done(0);
}

int runDesktopGame(const CommandLine& cl) {
    DesktopApp app(cl);
    return app.run();
}

namespace {
// Initialising this constant hands the entry point to FrontEnd, which can then start the desktop
// game without naming it.
const bool registered = [] {
    FrontEnd::provideDesktop(runDesktopGame);
    return true;
}();
}  // namespace

}  // namespace scope
