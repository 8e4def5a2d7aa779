#include "platform/memory.h"

#include <malloc.h>

namespace plat {

void ReleaseFreeMemory() { malloc_trim(0); }

void MapLargeBlocksApart() { mallopt(M_MMAP_THRESHOLD, 1024 * 1024); }

}  // namespace plat
