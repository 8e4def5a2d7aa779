/*
 * Checks numbers read from data files against a range. A value outside it gets a fallback and one
 * WARN line naming the file, the value, the bounds and the value taken. NumberText formats every
 * number in those lines; the float and int overloads widen to double and reuse the double check.
 */
#include "quenlor_datarange.h"

#include <cmath>
#include <cstdio>

#include "quenlor_log.h"

namespace Quenlor {

std::string NumberText(double value) {
  char text[64];
  // Whole numbers as written (2147483647, not 2.14748365e+09).
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
    std::snprintf(text, sizeof(text), "%.0f", value);
  else
    std::snprintf(text, sizeof(text), "%.9g", value);
  return text;
}

void WarnOutOfRange(const std::string& file, const std::string& what, const std::string& value, double low,
                    double high, const std::string& taken) {
  LogWrite(LOG_WARN, file + ": " + what + " [" + value + "] outside " + NumberText(low) + " to " + NumberText(high) +
                         ", " + taken + " taken");
}

bool CheckRange(const std::string& file, const std::string& what, double& value, double low, double high,
                double fallback) {
  // NaN fails both comparisons and so is refused too.
  if (value >= low && value <= high) return true;
  // Example: 2000 against -1600 to 1600 with fallback 0 logs "... [2000] outside -1600 to 1600, 0
  // taken".
  WarnOutOfRange(file, what, NumberText(value), low, high, NumberText(fallback));
  value = fallback;
  return false;
}

namespace {

// Narrower numbers are checked as doubles: every float and int is exact there.
template <class Number>
bool CheckNarrow(const std::string& file, const std::string& what, Number& value, double low, double high,
                 double fallback) {
  double wide = value;
  const bool fits = CheckRange(file, what, wide, low, high, fallback);
  // The cast back narrows the fallback too: an int takes 0 for a fallback of 0.5, because the cast
  // truncates.
  value = static_cast<Number>(wide);
  return fits;
}

}  // namespace

bool CheckRange(const std::string& file, const std::string& what, float& value, double low, double high,
                double fallback) {
  return CheckNarrow(file, what, value, low, high, fallback);
}

bool CheckRange(const std::string& file, const std::string& what, int& value, double low, double high,
                double fallback) {
  return CheckNarrow(file, what, value, low, high, fallback);
}

}  // namespace Quenlor
