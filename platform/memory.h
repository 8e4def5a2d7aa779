// The process's heap.
#pragma once

namespace plat {

// Hands the heap's free memory back to the system: what worker threads freed stays with their
// own heaps otherwise, resident for the rest of the run.
void ReleaseFreeMemory();

}  // namespace plat
