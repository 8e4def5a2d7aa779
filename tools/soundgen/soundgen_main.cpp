// soundgen <out.ogg> [frequency Hz] [seconds] [channels] [rate]: writes a sine tone as Ogg Vorbis.
// soundgen --list <sounds.txt> <folder>: writes every sound of the list into the folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ogg_tone.h"
#include "sound_list.h"

namespace {

// The stream is closed before being checked, so a failure during the final flush is also reported.
bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

// The whole list is parsed before anything is written, so a bad line writes no files. A refused or
// unwritable sound stops at that sound, and files written before it remain. The function returns
// the process exit code.
int WriteList(const std::string& listPath, const std::string& folder) {
  std::ifstream in(listPath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "soundgen: cannot read %s\n", listPath.c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<soundgen::SoundLine> sounds;
  std::string error;
  if (!soundgen::ParseSoundList(text.str(), listPath, sounds, error)) {
    std::fprintf(stderr, "soundgen: %s\n", error.c_str());
    return 1;
  }
  for (const soundgen::SoundLine& sound : sounds) {
    // Defaults are 22050 Hz and mono, with the amplitude lowered to 0.4. The pitches come from
    // each line's notes, so the frequency field is not used here.
    soundgen::ToneSpec format;
    format.amplitude = 0.4;
    const std::string bytes = soundgen::EncodeOggNotes(sound.notes, sound.seconds, format);
    if (bytes.empty()) {
      std::fprintf(stderr, "soundgen: the encoder refused %s\n", sound.name.c_str());
      return 1;
    }
    if (!WriteFile(folder + "/" + sound.name, bytes)) return 1;
  }
  std::printf("soundgen: %zu sounds -> %s\n", sounds.size(), folder.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The list form needs exactly three arguments after the program name.
  if (argc == 4 && std::strcmp(argv[1], "--list") == 0) return WriteList(argv[2], argv[3]);
  if (argc < 2 || argc > 6) {
    std::fprintf(stderr, "usage: %s <out.ogg> [frequency Hz] [seconds] [channels] [rate]\n       %s --list <sounds.txt> <folder>\n", argv[0], argv[0]);
    return 2;
  }
  soundgen::ToneSpec tone;
  // atof and atoi give 0 for text that is not a number. Encode then refuses 0 channels or a rate
  // below 8000, while a frequency of 0 gives silence. Exit code 2 means usage and 1 means failure.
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
