// The count of GL calls the backend has made, so benchmarks can show what one draw costs.
#pragma once
#include <cstdint>

namespace plat::gl {

// GL calls made by the backend since the program started.
uint64_t GlCallCount();

namespace detail {
extern uint64_t g_nGlCalls;
}  // namespace detail

}  // namespace plat::gl
