#pragma once
// A hint that a large block about to be filled should be backed by 2 MiB pages where the
// system allows it: a fresh 4 KiB page costs a fault of its own, and on some machines (this
// project's virtual build machine: about 15 µs) that dominates filling tens of megabytes.

#include <cstddef>

namespace kwq {

// Asks for large pages over the whole 2 MiB pages inside [block, block + bytes). Call it
// before anything touches the block. Only a hint: nothing changes where it is not supported.
void AdviseLargePages(void* block, std::size_t bytes);

// For a block about to be written whole: maps all its pages in one call rather than taking
// a fault per page, which costs about half as much here. Only for blocks sized to what will
// be written (a block reserved on a guess would take its whole size in memory).
void MapPagesForWriting(void* block, std::size_t bytes);

}  // namespace kwq
