// A disk that stalls in the middle of a write, for a program run with this
// library in LD_PRELOAD, so that a kill lands in the middle of a save for
// certain: a file below the folder named by AFLOG_HELD_WRITE_FOLDER takes at
// most 4096 bytes a write; once one has taken its first bytes, the file named
// by AFLOG_HELD_WRITE_SIGN is made, the test's sign that a save is under way,
// and every later write to a file below the folder waits until the program
// is killed. Every other file is written as usual.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kMostBytes = 4096;
bool signMade = false;

bool BelowHeldFolder(int fd) {
  const char* folder = std::getenv("AFLOG_HELD_WRITE_FOLDER");
  if (folder == nullptr || *folder == '\0') return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[PATH_MAX];
  const ssize_t length = ::readlink(link, path, sizeof path - 1);
  if (length < 0) return false;
  path[length] = '\0';
  const size_t folderLength = std::strlen(folder);
  return std::strncmp(path, folder, folderLength) == 0 && path[folderLength] == '/';
}

// Before a write below the folder: the first passes and makes the sign; the
// rest wait for the kill.
size_t Allowed(size_t count) {
  if (signMade) {
    for (;;) ::pause();
  }
  signMade = true;
  if (const char* sign = std::getenv("AFLOG_HELD_WRITE_SIGN"); sign != nullptr) {
    const int fd = ::open(sign, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
  }
  return count < kMostBytes ? count : kMostBytes;
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  if (count > 0 && BelowHeldFolder(fd)) count = Allowed(count);
  return real(fd, buffer, count);
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (count > 0 && BelowHeldFolder(fd)) count = Allowed(count);
  return real(fd, buffer, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  if (count > 0 && BelowHeldFolder(fd)) count = Allowed(count);
  return real(fd, buffer, count, offset);
}
