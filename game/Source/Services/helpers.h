// Small numeric helpers of the game controller.
#pragma once
#include <cstddef>
#include <iterator>

#include "quenlor_random.h"

template <typename T>
struct ClampArgument {
  using type = T;
};

// Below the minimum becomes the minimum, then above the maximum becomes the maximum.
template <typename T>
void clampValue(T& value, const typename ClampArgument<T>::type& minimum,
                const typename ClampArgument<T>::type& maximum) {
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
}

// One entry drawn with the engine's random source: the only entry of a one-entry list, a
// value-initialised entry (no draw) of an empty one.
template <typename List>
typename List::value_type pickRandomEntry(const List& list) {
  if (list.empty()) return typename List::value_type{};
  if (list.size() == 1) return *list.begin();
  auto it = list.begin();
  std::advance(it, static_cast<std::ptrdiff_t>(static_cast<size_t>(Quenlor::Random()) % list.size()));
  return *it;
}
