#include "listtools/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#if __has_include(<unistd.h>)
#include <unistd.h>
#endif

#include "app/Clock.h"

namespace kwq {
namespace {

namespace fs = std::filesystem;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::error_code LastError() { return {errno ? errno : EIO, std::generic_category()}; }

// Creates a file that did not exist beside `target`; its path goes to `path`.
FileHandle CreateTemporary(const fs::path& target, fs::path& path, std::error_code& error) {
  std::mt19937 random(RandomSeed());
  for (int attempt = 0; attempt < 16; ++attempt) {
    path = target;
    path += ".tmp" + std::to_string(random() % 1000000);
    errno = 0;
    // "x": fail rather than open a file someone else made under this name.
    if (std::FILE* file = std::fopen(path.string().c_str(), "wbx")) return FileHandle(file);
    error = LastError();
    if (error != std::errc::file_exists) return nullptr;
  }
  return nullptr;
}

std::error_code WriteAll(FileHandle file, std::string_view bytes) {
  errno = 0;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    return LastError();
  }
  if (std::fflush(file.get()) != 0) return LastError();
#if __has_include(<unistd.h>)
  // The rename below must not make visible a file whose bytes are not on disk yet.
  if (::fsync(::fileno(file.get())) != 0) return LastError();
#endif
  errno = 0;
  if (std::fclose(file.release()) != 0) return LastError();
  return {};
}

}  // namespace

std::error_code ReplaceFileContent(const fs::path& target, std::string_view bytes) {
  std::error_code error;
  fs::path destination = target;
  // Replace the file a link points to, not the link.
  if (fs::is_symlink(target, error)) {
    fs::path resolved = fs::canonical(target, error);
    if (!error) destination = resolved;
  }
  error.clear();

  fs::path temporary;
  FileHandle file = CreateTemporary(destination, temporary, error);
  if (!file) return error;
  error = WriteAll(std::move(file), bytes);
  if (!error) fs::rename(temporary, destination, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
  }
  return error;
}

}  // namespace kwq
