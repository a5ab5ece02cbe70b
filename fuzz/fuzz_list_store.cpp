// The list store opening a file someone else wrote or that was damaged: it opens it, or sets
// it aside and starts afresh; then the list reads back and a write goes through.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "store/ListStore.h"

namespace fs = std::filesystem;

namespace {

const fs::path& ScratchFolder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "kwq-fuzz-store-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& folder = ScratchFolder();
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != kwq::ListStore::kLockName) fs::remove(entry.path());
  }
  {
    std::FILE* file = std::fopen((folder / kwq::ListStore::kFileName).c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
  }
  kwq::ListStore::Opening opening = kwq::ListStore::Open(folder);
  if (!opening.store) std::abort();  // a damaged file is set aside, never the end of the store
  const kwq::StoredList list = opening.store->Load();
  kwq::ListChanges changes;
  changes.firstChangedRow = static_cast<int>(list.rows.size());
  changes.rows.push_back(kwq::ListRow{});
  // A file that passed the checks may still fail a write (damage the quick check does not
  // look for): the program reports that, so only a crash or a hang is a finding here.
  opening.store->Write(changes, kwq::UnfinishedRun{}, false);
  return 0;
}
