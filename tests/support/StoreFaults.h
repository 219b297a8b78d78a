#pragma once
// Faults a settings store meets on a player's device, made on demand in a test:
// - FullDisk: every write the store's database makes fails as a full disk does, through a
//   file layer slipped under SQLite (the store itself is not told);
// - asUnprivileged: runs a check without the super-user's right to write anything, so file
//   and folder modes hold even when the tests run as root.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace scope::test {

class FullDisk {
public:
    // Installs the layer as the default for connections opened from now on.
    FullDisk() {
        Layer& l = layer();
        if (!l.installed) {
            l.real = sqlite3_vfs_find(nullptr);
            l.vfs = *l.real;
            l.vfs.zName = "scopeline-full-disk";
            l.vfs.szOsFile = static_cast<int>(sizeof(File)) + l.real->szOsFile;
            l.vfs.xOpen = &FullDisk::open;
            sqlite3_vfs_register(&l.vfs, 1);
            l.installed = true;
        }
        l.full = false;
    }
    ~FullDisk() {
        layer().full = false;
        sqlite3_vfs_register(layer().real, 1);  // later connections go straight to disk again
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    void fill() { layer().full = true; }
    void free() { layer().full = false; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;  // the real file, allocated right after this struct
    };
    struct Layer {
        sqlite3_vfs vfs{};
        sqlite3_vfs* real = nullptr;
        sqlite3_io_methods methods{};
        std::atomic<bool> full{false};
        bool installed = false;
    };
    static Layer& layer() {
        static Layer l;
        return l;
    }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        Layer& l = layer();
        File* w = reinterpret_cast<File*>(f);
        w->real = reinterpret_cast<sqlite3_file*>(w + 1);
        const int rc = l.real->xOpen(l.real, name, w->real, flags, outFlags);
        if (rc != SQLITE_OK || !w->real->pMethods) {
            w->base.pMethods = nullptr;
            return rc;
        }
        l.methods = *w->real->pMethods;  // same for every file of the unix layer
        l.methods.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
        l.methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xRead(real(f), b, n, o);
        };
        l.methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            if (layer().full) return SQLITE_FULL;
            return real(f)->pMethods->xWrite(real(f), b, n, o);
        };
        l.methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) {
            return real(f)->pMethods->xTruncate(real(f), s);
        };
        l.methods.xSync = [](sqlite3_file* f, int fl) { return real(f)->pMethods->xSync(real(f), fl); };
        l.methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) {
            return real(f)->pMethods->xFileSize(real(f), s);
        };
        l.methods.xLock = [](sqlite3_file* f, int k) { return real(f)->pMethods->xLock(real(f), k); };
        l.methods.xUnlock = [](sqlite3_file* f, int k) { return real(f)->pMethods->xUnlock(real(f), k); };
        l.methods.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return real(f)->pMethods->xCheckReservedLock(real(f), r);
        };
        l.methods.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return real(f)->pMethods->xFileControl(real(f), op, a);
        };
        l.methods.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        l.methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        l.methods.xShmMap = [](sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
            return real(f)->pMethods->xShmMap(real(f), pg, sz, ext, p);
        };
        l.methods.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
            return real(f)->pMethods->xShmLock(real(f), o, n, fl);
        };
        l.methods.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        l.methods.xShmUnmap = [](sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
        // Memory-mapped reads would bypass the layer: leave them off.
        l.methods.iVersion = 2;
        l.methods.xFetch = nullptr;
        l.methods.xUnfetch = nullptr;
        w->base.pMethods = &l.methods;
        return SQLITE_OK;
    }
};

// Runs `check` (which returns what went wrong, empty when all is well) without root's
// right to ignore file modes: as root, in a child that drops to the unprivileged "nobody"
// ids; otherwise in this process. The folders the check uses must be open to everyone.
inline std::string asUnprivileged(const std::function<std::string()>& check) {
    if (geteuid() != 0) return check();
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        close(fds[0]);
        std::string out;
        if (setgid(65534) != 0 || setuid(65534) != 0)
            out = "cannot drop privileges";
        else
            out = check();
        if (write(fds[1], out.data(), out.size()) < 0) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += " (child ended with status " + std::to_string(status) + ")";
    return out;
}

}  // namespace scope::test
