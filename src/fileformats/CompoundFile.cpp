/*
 * Takes one named stream out of a compound file by following chains of sector numbers. Opening
 * loads the FAT, then the directory, then the mini stream with its own table, an order that
 * matters because each later step walks chains through the FAT. A lookup then scans the directory
 * and picks the normal or the mini chain by the stream's size. Sector numbers are checked before
 * use and hops are counted, so a damaged file ends in failure.
 */
#include "fileformats/CompoundFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace kwq {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFF9;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderFatEntries = 109;  // FAT sector numbers held by the header
constexpr std::size_t kDirectoryEntrySize = 128;
constexpr std::uint8_t kStreamEntry = 2;
constexpr std::uint8_t kRootEntry = 5;

// Little-endian, highest byte first into the value: bytes 01 02 00 00 give 0x0201, 513. The caller
// makes sure that four bytes exist at `at`.
std::uint32_t Read32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

std::uint16_t Read16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

// Keeps a view of the caller's bytes, which must outlive the object. Stream is meant to be called
// only after Open has returned true.
class CompoundFile {
 public:
  explicit CompoundFile(std::string_view file) : file_(file) {}

  bool Open() {
    if (file_.size() < kHeaderSize || Read16(file_, 0x1C) != 0xFFFE) return false;
    const std::uint16_t sectorShift = Read16(file_, 0x1E);
    const std::uint16_t miniShift = Read16(file_, 0x20);
    // Shifts 9 and 12 mean sectors of 512 and 4096 bytes; 6 means the 64-byte mini sectors that
    // ReadMiniChain assumes.
    if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6) return false;
    sectorSize_ = std::size_t{1} << sectorShift;
    // Rounds up so that a short last sector counts: 1100 bytes after the header make 3 sectors of
    // 512, the last holding 76 bytes.
    sectorCount_ = (file_.size() - kHeaderSize + sectorSize_ - 1) / sectorSize_;
    miniCutoff_ = Read32(file_, 0x38);
    // Some writers cut the last sector short; it is read as if padded with zeros.
    const std::size_t lastStart = kHeaderSize + (sectorCount_ - 1) * sectorSize_;
    if (sectorCount_ > 0 && file_.size() - lastStart < sectorSize_) {
      lastSector_ = std::string(file_.substr(lastStart));
      lastSector_.resize(sectorSize_, '\0');
    }
    return ReadFat() && ReadChain(Read32(file_, 0x30), directory_) && ReadMiniStream();
  }

  std::optional<std::string> Stream(std::string_view name) const {
    // Walks the entries as a flat array, ignoring the folder tree, so the first stream with the
    // name wins wherever it is stored.
    for (std::size_t at = 0; at + kDirectoryEntrySize <= directory_.size();
         at += kDirectoryEntrySize) {
      const std::string_view entry(directory_.data() + at, kDirectoryEntrySize);
      if (static_cast<std::uint8_t>(entry[66]) != kStreamEntry || !NameIs(entry, name)) continue;
      const std::uint32_t start = Read32(entry, 116);
      const std::uint64_t size = Read32(entry, 120);  // the high half counts only past 4 GB
      std::string bytes;
      // The size also decides what `start` means: a mini sector number below the cutoff, a file
      // sector number otherwise.
      const bool read = size < miniCutoff_ ? ReadMiniChain(start, bytes) : ReadChain(start, bytes);
      // Chains yield whole sectors, so the tail is cut off: a 1000-byte stream comes from 16 mini
      // sectors, 1024 bytes. A chain shorter than the recorded size counts as damage.
      if (!read || bytes.size() < size) return std::nullopt;
      bytes.resize(size);
      return bytes;
    }
    return std::nullopt;
  }

 private:
  // The FAT: the numbers of its sectors come from the header, then from a chain of DIFAT
  // sectors, each ending with the number of the next.
  bool ReadFat() {
    std::vector<std::uint32_t> fatSectors;
    const std::uint32_t fatCount = Read32(file_, 0x2C);
    // Each FAT sector is a sector of the file, so a larger count is false; refusing it here also
    // bounds the vectors filled below.
    if (fatCount > sectorCount_) return false;
    for (std::size_t i = 0; i < kHeaderFatEntries && fatSectors.size() < fatCount; ++i) {
      fatSectors.push_back(Read32(file_, 0x4C + 4 * i));
    }
    std::uint32_t difat = Read32(file_, 0x44);
    for (std::size_t hops = 0; fatSectors.size() < fatCount; ++hops) {
      if (difat > kLastRegularSector || difat >= sectorCount_ || hops > sectorCount_) return false;
      const std::string_view sector = Sector(difat);
      // The last four bytes link to the next DIFAT sector, leaving 127 numbers in a 512-byte
      // sector.
      const std::size_t entries = sectorSize_ / 4 - 1;
      for (std::size_t i = 0; i < entries && fatSectors.size() < fatCount; ++i) {
        fatSectors.push_back(Read32(sector, 4 * i));
      }
      difat = Read32(sector, sectorSize_ - 4);
    }
    fat_.reserve(fatSectors.size() * sectorSize_ / 4);
    for (const std::uint32_t number : fatSectors) {
      if (number >= sectorCount_) return false;
      const std::string_view sector = Sector(number);
      // The FAT sectors are joined in list order, so that fat_[n] is the sector that follows
      // sector n.
      for (std::size_t i = 0; i < sectorSize_; i += 4) fat_.push_back(Read32(sector, i));
    }
    return true;
  }

  // The bytes of sector `number` < sectorCount_, always sectorSize_ of them.
  std::string_view Sector(std::uint32_t number) const {
    if (!lastSector_.empty() && number + 1 == sectorCount_) return lastSector_;
    return file_.substr(kHeaderSize + std::size_t{number} * sectorSize_, sectorSize_);
  }

  // The sectors of the chain from `start`, appended to `out`; false on a chain that leaves
  // the file or loops.
  bool ReadChain(std::uint32_t start, std::string& out) const {
    std::size_t hops = 0;
    for (std::uint32_t at = start; at != kEndOfChain; at = fat_[at]) {
      // Runs before the loop step reads fat_[at], so that index is in range. A chain without a
      // loop visits a sector once at most, so more hops than sectors prove a loop. On failure
      // `out` may hold part of the chain.
      if (at >= sectorCount_ || at >= fat_.size() || ++hops > sectorCount_) return false;
      out.append(Sector(at));
    }
    return true;
  }

  // Small streams live in 64-byte sectors of the root entry's stream, chained by the mini FAT.
  bool ReadMiniStream() {
    if (directory_.size() < kDirectoryEntrySize ||
        static_cast<std::uint8_t>(directory_[66]) != kRootEntry) {
      return false;
    }
    const std::string_view root(directory_.data(), kDirectoryEntrySize);
    if (Read32(file_, 0x40) == 0) return true;  // no small streams
    std::string miniFat;
    // The mini FAT starts where the header says, the mini stream where the root entry says; both
    // are ordinary chains in the FAT.
    if (!ReadChain(Read32(file_, 0x3C), miniFat) || !ReadChain(Read32(root, 116), miniStream_)) {
      return false;
    }
    miniFat_.reserve(miniFat.size() / 4);
    for (std::size_t i = 0; i + 4 <= miniFat.size(); i += 4) miniFat_.push_back(Read32(miniFat, i));
    return true;
  }

  // Works like ReadChain, but numbers index 64-byte pieces of miniStream_: number 5 covers bytes
  // 320 to 383.
  bool ReadMiniChain(std::uint32_t start, std::string& out) const {
    constexpr std::size_t kMiniSize = 64;
    const std::size_t count = miniStream_.size() / kMiniSize;
    std::size_t hops = 0;
    for (std::uint32_t at = start; at != kEndOfChain; at = miniFat_[at]) {
      if (at >= count || at >= miniFat_.size() || ++hops > count) return false;
      out.append(miniStream_, std::size_t{at} * kMiniSize, kMiniSize);
    }
    return true;
  }

  static bool NameIs(std::string_view entry, std::string_view name) {
    const std::uint16_t bytes = Read16(entry, 64);  // UTF-16 with its terminating zero
    // The stored length is in bytes and includes the terminator, so a four-letter name must have
    // 10 here.
    if (bytes != (name.size() + 1) * 2) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const std::uint16_t c = Read16(entry, 2 * i);
      // Folds ASCII capitals only; other characters must match exactly.
      const auto lower = [](std::uint16_t u) { return u >= 'A' && u <= 'Z' ? u + 32 : u; };
      if (lower(c) != lower(static_cast<std::uint8_t>(name[i]))) return false;
    }
    return true;
  }

  std::string_view file_;
  std::size_t sectorSize_ = 512;
  std::size_t sectorCount_ = 0;
  std::uint32_t miniCutoff_ = 4096;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> miniFat_;
  std::string lastSector_;  // the last sector padded, when the file cuts it short
  std::string directory_;
  std::string miniStream_;
};

}  // namespace

// The result is a copy, so it stays valid after `file` is gone.
std::optional<std::string> ReadCompoundStream(std::string_view file, std::string_view name) {
  CompoundFile compound(file);
  if (!compound.Open()) return std::nullopt;
  return compound.Stream(name);
}

}  // namespace kwq
