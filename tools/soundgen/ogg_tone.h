// Sine tones encoded as Ogg Vorbis, for test fixtures and demo sounds. The same arguments give
// the same bytes.
#pragma once
#include <string>
#include <vector>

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

// One note of a melody: a frequency in Hz (0 for a rest) held for some seconds.
struct Note {
  double frequency = 0.0;
  double seconds = 0.25;
};

// The frequency of a note name such as "A4" or "C#5" (equal temperament, A4 = 440 Hz); -1 for
// anything else.
double NoteFrequency(const std::string& name);

// "C5:0.2 R:0.1 E5:0.2": note names (or R for a rest) with their lengths in seconds. False with
// a reason for anything else.
bool ParseNotes(const std::string& text, std::vector<Note>& out, std::string& error);

// The notes in turn, repeated from the start until `seconds` are filled, each with short fades at
// both ends; rate, channels and amplitude come from `format`. Empty when the arguments are refused.
std::string EncodeOggNotes(const std::vector<Note>& notes, double seconds, const ToneSpec& format);

}  // namespace soundgen
