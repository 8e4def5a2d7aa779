#include "platform/memory.h"

#include <malloc.h>

namespace plat {

void ReleaseFreeMemory() { malloc_trim(0); }

void MapLargeBlocksApart() {
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
  // Fixing the bound also stops the heap from raising the size it keeps free at its top: a
  // frame's buffers would then grow and shrink the heap every frame.
  mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
}

}  // namespace plat
