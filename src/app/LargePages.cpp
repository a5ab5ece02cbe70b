#include "app/LargePages.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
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

}  // namespace kwq
