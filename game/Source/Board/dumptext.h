// Text pieces of the destroyers' log dumps: every line goes to the log at info level with the
// prefix "!+ " (the callers write it), numbers in these fixed forms.
#pragma once
#include <cstdint>
#include <string>

#include "quenlor_log.h"
#include "quenlor_math.h"

inline std::string intToString(int value) { return std::to_string(value); }

inline std::string floatToString(float value) {
  std::string text;
  return Quenlor::FormatString(text, "%f", static_cast<double>(value));
}

inline std::string vec3ToString(const Quenlor::CVector3& v) {
  std::string text;
  return Quenlor::FormatString(text, "{%f;%f;%f}", static_cast<double>(v.x), static_cast<double>(v.y),
                               static_cast<double>(v.z));
}

// An address as eight hexadecimal digits: its low 32 bits, so a 64-bit address keeps the width.
inline std::string addressToString(const void* address) {
  std::string text;
  return Quenlor::FormatString(text, "0x%08x",
                               static_cast<unsigned>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address))));
}

inline void dumpLine(const std::string& text) { Quenlor::LogWrite(Quenlor::LOG_INFO, text); }
