// The sound list: one line per sound file.
//
//   "name.ogg"  seconds  loop|once  note:seconds ...
//
// Notes as soundgen::ParseNotes reads them. A looping sound must last a whole number of passes
// through its notes, so that its repeats join without a jump. '#' starts a comment line.
#pragma once
#include <string>
#include <vector>

#include "ogg_tone.h"

namespace soundgen {

struct SoundLine {
  std::string name;
  double seconds = 0.0;
  bool loop = false;
  std::vector<Note> notes;
};

// False with "file:line: reason" for a bad line.
bool ParseSoundList(const std::string& text, const std::string& fileName, std::vector<SoundLine>& out,
                    std::string& error);

}  // namespace soundgen
