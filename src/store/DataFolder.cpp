#include "store/DataFolder.h"

#include <cstdlib>

namespace kwq {

namespace {

std::filesystem::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  std::filesystem::path path(value);
  // The XDG rules ignore relative paths.
  return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

std::filesystem::path ProgramDataFolder() {
#ifdef _WIN32
  std::filesystem::path base = FromEnvironment("LOCALAPPDATA");
#else
  std::filesystem::path base = FromEnvironment("XDG_DATA_HOME");
  if (base.empty()) {
    const std::filesystem::path home = FromEnvironment("HOME");
    if (!home.empty()) base = home / ".local" / "share";
  }
#endif
  return base.empty() ? base : base / "kwquery";
}

}  // namespace kwq
