#include "store/StoreFile.h"

#include <chrono>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace kwq {

namespace fs = std::filesystem;

namespace {

fs::path SideFile(const fs::path& file, const char* suffix) {
  fs::path side = file;
  side += suffix;
  return side;
}

}  // namespace

Text SingleText(sqlite3* db, const char* sql) {
  Statement statement(db, sql);
  return statement.Ok() && statement.NextRow() ? statement.Bytes(0) : Text();
}

int LockFile(const fs::path& path) {
#ifdef _WIN32
  int fd = -1;
  // A share mode of none: no other process opens the file while we hold it.
  if (_wsopen_s(&fd, path.c_str(), _O_RDWR | _O_CREAT, _SH_DENYRW, _S_IREAD | _S_IWRITE) != 0) {
    return errno == EACCES ? -2 : -1;
  }
  return fd;
#else
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? -2 : -1;
  }
  return fd;
#endif
}

void CloseLock(int fd) {
#ifdef _WIN32
  _close(fd);
#else
  ::close(fd);  // releases the flock
#endif
}

fs::path SetAside(const fs::path& file, const char* stem) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  fs::path aside =
      file.parent_path() / (std::string(stem) + ".damaged-" + std::to_string(seconds) + ".sqlite3");
  std::error_code ignored;
  fs::rename(file, aside, ignored);
  fs::rename(SideFile(file, "-wal"), SideFile(aside, "-wal"), ignored);
  fs::remove(SideFile(file, "-shm"), ignored);
  return aside;
}

LockedFile OpenLockedFile(const std::filesystem::path& folder, const char* lockName,
                          const char* fileName, const char* stem,
                          const std::function<sqlite3*(const std::filesystem::path&)>& open) {
  LockedFile opened;
  opened.file = folder / fileName;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  opened.lockFd = error ? -1 : LockFile(folder / lockName);
  if (opened.lockFd == -2) {
    opened.state = LockedFile::State::kHeldByAnother;
    return opened;
  }
  if (opened.lockFd < 0) {
    opened.state = LockedFile::State::kNoFolder;
    return opened;
  }
  opened.db = open(opened.file);
  opened.state = LockedFile::State::kOpened;
  if (opened.db == nullptr && std::filesystem::exists(opened.file, error)) {
    opened.aside = SetAside(opened.file, stem);
    opened.state = LockedFile::State::kSetAside;
    opened.db = open(opened.file);
  }
  if (opened.db == nullptr) {
    CloseLock(opened.lockFd);
    opened.lockFd = -1;
    opened.state = LockedFile::State::kUnavailable;
  }
  return opened;
}

}  // namespace kwq
