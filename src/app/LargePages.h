#pragma once
// A hint that a large block about to be filled should be backed by 2 MiB pages where the
// system allows it: a fresh 4 KiB page costs a fault of its own, and on some machines (this
// project's virtual build machine: about 15 µs) that dominates filling tens of megabytes.

#include <cstddef>

namespace kwq {

// Asks for large pages over the whole 2 MiB pages inside [block, block + bytes). Call it
// before anything touches the block. Only a hint: nothing changes where it is not supported.
void AdviseLargePages(void* block, std::size_t bytes);

}  // namespace kwq
