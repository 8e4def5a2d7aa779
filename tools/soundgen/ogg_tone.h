// Sine tones encoded as Ogg Vorbis, for test fixtures and demo sounds. The same arguments give
// the same bytes.
#pragma once
#include <string>

namespace soundgen {

struct ToneSpec {
  double frequency = 440.0;  // Hz
  double seconds = 0.25;
  int rate = 22050;          // samples per second
  int channels = 1;          // 1 or 2
  double amplitude = 0.5;    // 0..1
};

// The whole file; empty when the encoder refuses the arguments.
std::string EncodeOggTone(const ToneSpec& tone);

}  // namespace soundgen
