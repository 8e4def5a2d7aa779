// 32-bit result codes of the render-system layer: 0 success, negative values failures.
#pragma once
#include <cstdint>

namespace plat {
using Result = int32_t;
constexpr Result RESULT_OK = 0;
constexpr Result E_FAIL_RESULT = (int32_t)0x80004005;
}  // namespace plat
