#pragma once
// The program's flags. Bad flags are reported by name and the program exits with 2.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace scope {

struct CommandLine {
    bool headless = false;
    bool help = false;
    bool listTypes = false;  // print every behaviour type with its fields, then exit
    std::filesystem::path script, profile, data, log;
    std::string startScene;
    uint64_t seed = 1;
    int fps = 60;
    std::optional<long long> maxFrames;
    // Where the device clock starts (--clock-start); without it headless runs start at a fixed
    // date and the desktop follows the machine's clock.
    std::optional<std::chrono::system_clock::time_point> clockStart;
    // Recording every run into the profile, and playing a recording again.
    bool noRecord = false;
    // The scope's breathing drift: on in the desktop game, off headless and for scripts
    // unless --sway turns it on.
    bool sway = false;
    std::filesystem::path replay;
    std::optional<long long> untilFrame;
    double speed = 1;
    // Desktop only.
    std::filesystem::path screenshot;
    int screenshotFrames = 5;
    int width = 1280, height = 720;
    bool fullscreen = false;
    // Autoplay bot.
    bool autoplay = false;
    std::optional<int> quest, story;

    // Returns false with `error` set when a flag is unknown or its value is bad.
    bool parse(const std::vector<std::string>& args, std::string& error);
    static const char* usage();
};

}  // namespace scope
