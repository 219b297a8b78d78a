// The game can be killed at any instant (task killer, power button, crash). A forked child
// runs the real store in a frame loop and is SIGKILLed at random moments; after every kill
// the store must open cleanly, hold one whole frame, and be no older than the last frame
// the child saw committed.
#include "SqliteTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

namespace scope::test {
namespace {

// The keys one frame writes, all derived from the frame number so a torn frame shows.
int aFor(int n) { return n * 7 + 1; }
float bFor(int n) { return static_cast<float>(n) * 0.25f; }
std::string cFor(int n) { return "frame-" + std::to_string(n); }

[[noreturn]] void runWriter(const std::filesystem::path& file, int reportFd) {
    SqliteSettings s(file);
    if (!s.persistent() || !s.movedAsideTo().empty()) _exit(2);
    for (int n = s.GetInt("frame") + 1;; ++n) {
        s.SetInt("frame", n);
        s.SetInt("a", aFor(n));
        s.SetFloat("b", bFor(n));
        s.SetString("c", cFor(n));
        // A key that comes and goes, so deletes are torn-tested too.
        if (n % 2)
            s.SetInt("odd", n);
        else
            s.DeleteKey("odd");
        s.commit();
        if (s.hasPendingChanges()) _exit(3);
        // 4 bytes is below PIPE_BUF, so each report arrives whole or not at all.
        if (write(reportFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
    }
}

TEST(SqliteSettingsDurability, RandomKillsNeverLoseOrTearACommittedFrame) {
    TempDir dir;
    const auto file = dir / "settings.db";
    std::mt19937 rng(20240611);  // fixed seed: a failure can be replayed
    std::uniform_int_distribution<int> delayUs(0, 5000);

    int lastCommitted = 0;  // frame the store must hold at least
    constexpr int kIterations = 200;
    for (int iter = 0; iter < kIterations; ++iter) {
        SCOPED_TRACE("iteration " + std::to_string(iter));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            close(fds[0]);
            runWriter(file, fds[1]);
        }
        close(fds[1]);
        // Odd iterations wait for the child's first commit, so at least half the kills land
        // in the commit loop however slow the machine is to fork and open; even iterations
        // also kill during open and the first commit.
        int reported = lastCommitted, n = 0;
        if (iter % 2 && read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) reported = n;
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Any other end means the child gave up by itself (exit code says why).
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer exited with code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

        while (read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) reported = n;
        close(fds[0]);

        LogLines log;
        SqliteSettings s(file, log.sink());
        ASSERT_TRUE(s.persistent()) << log.joined();
        ASSERT_TRUE(s.movedAsideTo().empty()) << log.joined();
        ASSERT_THAT(log.lines, ::testing::IsEmpty());
        const int frame = s.GetInt("frame");
        // At most one frame may be committed but not yet reported when the kill lands.
        ASSERT_GE(frame, reported);
        ASSERT_LE(frame, reported + 1);
        if (frame == 0) {
            ASSERT_THAT(s.keys(), ::testing::IsEmpty());
        } else {
            ASSERT_EQ(s.GetInt("a"), aFor(frame));
            ASSERT_EQ(s.GetFloat("b"), bFor(frame));
            ASSERT_EQ(s.GetString("c"), cFor(frame));
            ASSERT_EQ(s.HasKey("odd"), frame % 2 == 1);
            if (frame % 2) {
                ASSERT_EQ(s.GetInt("odd"), frame);
            }
        }
        lastCommitted = frame;
    }
    EXPECT_THAT(filesContaining(dir.path(), ".corrupt-"), ::testing::IsEmpty());
    EXPECT_GE(lastCommitted, kIterations / 2);  // every waited-for child committed a frame
}

}  // namespace
}  // namespace scope::test
