// The process's heap.
#pragma once

namespace plat {

// Hands the heap's free memory back to the system: what worker threads freed stays with their
// own heaps otherwise, resident for the rest of the run.
void ReleaseFreeMemory();

// Blocks of 1 MiB and more (pictures being decoded and sent, level data) each get a mapping of
// their own, which goes back to the system when they are freed. Left to itself the heap raises
// that bound past the first such block freed, and later ones stay resident, freed or not, for
// the rest of the run. Smaller blocks, a frame's buffers among them, stay in the heap.
void MapLargeBlocksApart();

}  // namespace plat
