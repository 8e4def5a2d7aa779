// soundgen <out.ogg> [frequency Hz] [seconds] [channels] [rate]: writes a sine tone as Ogg Vorbis.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "ogg_tone.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 6) {
    std::fprintf(stderr, "usage: %s <out.ogg> [frequency Hz] [seconds] [channels] [rate]\n", argv[0]);
    return 2;
  }
  soundgen::ToneSpec tone;
  if (argc > 2) tone.frequency = std::atof(argv[2]);
  if (argc > 3) tone.seconds = std::atof(argv[3]);
  if (argc > 4) tone.channels = std::atoi(argv[4]);
  if (argc > 5) tone.rate = std::atoi(argv[5]);
  std::string bytes = soundgen::EncodeOggTone(tone);
  if (bytes.empty()) {
    std::fprintf(stderr, "soundgen: the encoder refused these arguments\n");
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "soundgen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
