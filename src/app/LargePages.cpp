#include "app/LargePages.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kwq {

void AdviseLargePages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::size_t kLargePage = 2u << 20;
  if (block == nullptr) return;
  const std::size_t skip =
      (kLargePage - reinterpret_cast<std::uintptr_t>(block) % kLargePage) % kLargePage;
  if (bytes < skip + kLargePage) return;
  const std::size_t whole = (bytes - skip) / kLargePage * kLargePage;
  ::madvise(static_cast<char*>(block) + skip, whole, MADV_HUGEPAGE);
#endif
}

void MapPagesForWriting([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr std::size_t kWorthACall = 64u << 10;  // small blocks mostly sit in mapped pages
  if (block == nullptr || bytes < kWorthACall) return;
  // madvise wants a page-aligned start; the page the block starts in is written anyway.
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t intoPage = reinterpret_cast<std::uintptr_t>(block) % page;
  ::madvise(static_cast<char*>(block) - intoPage, bytes + intoPage,
            MADV_POPULATE_WRITE);  // a hint: may fail
#endif
}

}  // namespace kwq
