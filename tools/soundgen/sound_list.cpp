/*
 * Parses the sound list text line by line into SoundLine values. It stops at the first bad line
 * with an error prefixed "fileName:number: ". Each line that is neither blank nor a comment is a
 * quoted name, a length, loop or once, then notes, which are rejoined and handed to ParseNotes.
 * Looping sounds are also checked for whole passes. Valid lines are appended in order, and those
 * before a failing line stay in out.
 */
#include "sound_list.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace soundgen {

bool ParseSoundList(const std::string& text, const std::string& fileName, std::vector<SoundLine>& out,
                    std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Blank and comment lines are counted too, so the number in a message is the line in the file.
    ++number;
    const std::string where = fileName + ":" + std::to_string(number) + ": ";
    const size_t start = line.find_first_not_of(" \t\r");
    // '#' starts a comment only as the first character after leading whitespace.
    if (start == std::string::npos || line[start] == '#') continue;
    // There is no escaping, so a name cannot contain a quote but may contain spaces. An empty name
    // "" is rejected through close == start + 1.
    const size_t close = line[start] == '"' ? line.find('"', start + 1) : std::string::npos;
    if (close == std::string::npos || close == start + 1) {
      error = where + "the line must begin with a quoted file name";
      return false;
    }
    SoundLine sound;
    sound.name = line.substr(start + 1, close - start - 1);
    std::istringstream rest(line.substr(close + 1));
    std::string seconds, loop;
    if (!(rest >> seconds >> loop)) {
      error = where + "needs a length and loop or once";
      return false;
    }
    char* end = nullptr;
    sound.seconds = std::strtod(seconds.c_str(), &end);
    // This is the same (0, 60] second range that ParseNotes uses for each note.
    if (*end != '\0' || !(sound.seconds > 0.0) || sound.seconds > 60.0) {
      error = where + "bad length '" + seconds + "'";
      return false;
    }
    if (loop != "loop" && loop != "once") {
      error = where + "expected loop or once, not '" + loop + "'";
      return false;
    }
    sound.loop = loop == "loop";
    // The remaining words are rejoined with single spaces. A line with no notes then fails in
    // ParseNotes with "no notes".
    std::string notes, word;
    while (rest >> word) notes += word + " ";
    std::string why;
    if (!ParseNotes(notes, sound.notes, why)) {
      error = where + why;
      return false;
    }
    // The check is that length / (sum of note lengths) is whole. For example, 0.2 + 0.1 + 0.2 =
    // 0.5 s per pass, so 2.0 s is 4 passes and is accepted, while 1.2 s is 2.4 passes and is
    // rejected. The 1e-6 tolerance absorbs floating-point error.
    if (sound.loop) {
      double pass = 0.0;
      for (const Note& note : sound.notes) pass += note.seconds;
      const double passes = sound.seconds / pass;
      if (std::fabs(passes - std::round(passes)) > 1e-6) {
        error = where + "a loop must last a whole number of passes through its notes";
        return false;
      }
    }
    out.push_back(sound);
  }
  return true;
}

}  // namespace soundgen
