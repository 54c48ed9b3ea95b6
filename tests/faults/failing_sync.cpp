// A disk whose flush fails, for a program run with this library in
// LD_PRELOAD: fsync and fdatasync of a file below the folder named by
// AFLOG_FAILING_SYNC_FOLDER fail with EIO, as a dying disk or a lost network
// share reports it; every other file is synced as usual.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool BelowFailingFolder(int fd) {
  const char* folder = std::getenv("AFLOG_FAILING_SYNC_FOLDER");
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

using SyncFunction = int (*)(int);

int Sync(const char* name, int fd) {
  if (BelowFailingFolder(fd)) {
    errno = EIO;
    return -1;
  }
  const auto real = reinterpret_cast<SyncFunction>(::dlsym(RTLD_NEXT, name));
  if (real == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd);
}

}  // namespace

extern "C" int fsync(int fd) { return Sync("fsync", fd); }
extern "C" int fdatasync(int fd) { return Sync("fdatasync", fd); }
