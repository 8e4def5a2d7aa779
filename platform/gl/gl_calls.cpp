#include "platform/gl/gl_calls.h"

namespace plat::gl {

namespace detail {
uint64_t g_nGlCalls = 0;
}  // namespace detail

uint64_t GlCallCount() { return detail::g_nGlCalls; }

}  // namespace plat::gl
