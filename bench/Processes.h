#pragma once
// What the process benchmarks share: running a program as a new process (timed from the
// outside, as a player waits for it), fresh profile folders, and a copy of the game's data
// without its baked navigation meshes, as the game was before levels shipped them.
#include <spawn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace scope::bench {

namespace fs = std::filesystem;

// The game's data folder: $SCOPELINE_DATA, else the build's.
inline fs::path dataDir() {
    if (const char* d = std::getenv("SCOPELINE_DATA")) return d;
    return SCOPELINE_DATA_DIR;
}

// A new folder under the system's temporary folder, removed at the end.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& label) {
        path_ = fs::temp_directory_path() / ("scopeline-bench-" + label + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The game's data without data/navmesh: every level builds its mesh when it loads.
class UnbakedData {
public:
    UnbakedData() : dir_("unbaked-data") {
        fs::copy(dataDir(), dir_.path(), fs::copy_options::recursive);
        fs::remove_all(dir_.path() / "navmesh");
    }
    const fs::path& path() const { return dir_.path(); }

private:
    ScratchDir dir_;
};

struct ProcessRun {
    bool ok = false;         // started and exited with status 0
    std::string error;       // why not
    double wallSeconds = 0;  // from just before the start to the reaped exit
    double peakMB = 0;       // the process's peak resident memory
    double cpuSeconds = 0;   // user and system time of all its threads
    double mainThreadSeconds = 0;  // time its main thread ran (0 where the system does not say)
    std::string out;         // what it wrote to standard output
};

// Runs argv[0] (a path) with its arguments, standard error thrown away.
inline ProcessRun runProcess(const std::vector<std::string>& argv) {
    ProcessRun r;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        r.error = "no pipe";
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        r.error = "cannot start " + argv[0];
        return r;
    }
    char buf[4096];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    // Exited but not yet reaped, its main thread's time on the processor is still there to read.
    siginfo_t exited{};
    if (waitid(P_PID, static_cast<id_t>(pid), &exited, WEXITED | WNOWAIT) == 0) {
        const std::string stats = "/proc/" + std::to_string(pid) + "/schedstat";
        if (FILE* f = std::fopen(stats.c_str(), "r")) {
            unsigned long long ns = 0;
            if (std::fscanf(f, "%llu", &ns) == 1) r.mainThreadSeconds = static_cast<double>(ns) * 1e-9;
            std::fclose(f);
        }
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    r.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!r.ok) r.error = argv[0] + " failed (status " + std::to_string(status) + ")";
    return r;
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace scope::bench
