// A file system that fills up at a chosen byte, for the tests of the
// program's writers. Linked into the test executables ahead of the C
// library, it stands in for write(): once armed with a folder, writes to
// files below that folder succeed until the given number of bytes is used
// up, the write that crosses it is cut short, and every later one fails with
// the chosen error number, as a full disk does. Unarmed it only passes the
// call on. Preloaded into another program, it is armed from that program's
// environment.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);

std::atomic<bool> g_armed{false};
std::mutex g_mutex;
char g_folder[PATH_MAX];
long long g_left = 0;
long long g_failed = 0;
int g_error = ENOSPC;

WriteFn RealWrite()
{
    static const WriteFn real = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
    return real;
}

// Whether fd is a regular file below the armed folder (a file made with
// O_TMPFILE shows as "<folder>/#<inode> (deleted)").
bool Watched(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    const size_t len = std::strlen(g_folder);
    return std::strncmp(target, g_folder, len) == 0 && target[len] == '/';
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) ssize_t write(int fd, const void* buf, size_t count)
{
    if (!g_armed.load(std::memory_order_acquire) || count == 0)
        return RealWrite()(fd, buf, count);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!Watched(fd))
        return RealWrite()(fd, buf, count);
    if (g_left <= 0) {
        ++g_failed;
        errno = g_error;
        return -1;
    }
    const size_t allowed = count < static_cast<size_t>(g_left) ? count : static_cast<size_t>(g_left);
    const ssize_t n = RealWrite()(fd, buf, allowed);
    if (n > 0)
        g_left -= n;
    return n;
}

__attribute__((visibility("default"))) void QlxFailingDiskArm(const char* folder, long long bytes, int error)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::snprintf(g_folder, sizeof g_folder, "%s", folder);
    const size_t len = std::strlen(g_folder);
    if (len > 1 && g_folder[len - 1] == '/')
        g_folder[len - 1] = '\0';
    g_left = bytes;
    g_failed = 0;
    g_error = error;
    g_armed.store(true, std::memory_order_release);
}

__attribute__((visibility("default"))) long long QlxFailingDiskDisarm()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_armed.store(false, std::memory_order_release);
    return g_failed;
}

} // extern "C"

namespace {

// A program of the tests' own run as a process (the setup, say) gets the
// failing disk through LD_PRELOAD, armed from its environment:
// QLX_FAILING_DISK="<bytes>:<folder>".
__attribute__((constructor)) void ArmFromEnvironment()
{
    const char* spec = std::getenv("QLX_FAILING_DISK");
    if (!spec)
        return;
    char* end = nullptr;
    const long long bytes = std::strtoll(spec, &end, 10);
    if (end == spec || *end != ':' || end[1] != '/')
        return;
    QlxFailingDiskArm(end + 1, bytes, ENOSPC);
}

} // namespace
