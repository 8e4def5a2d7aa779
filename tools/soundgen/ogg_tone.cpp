/*
 * Encodes Vorbis audio into an in-memory Ogg file, produced one sample at a time by a function,
 * for either a single sine tone or a melody of notes. Encode owns all the libvorbis and libogg
 * state: it writes the three header packets, feeds samples in chunks of 1024, drains finished
 * blocks into packets and pages, and ends the stream with a zero-sample write. EncodeOggTone and
 * EncodeOggNotes only work out a sample count and a sample function for it. NoteFrequency and
 * ParseNotes turn text such as "C5:0.2 R:0.1" into Note values for EncodeOggNotes. Arguments that
 * are refused give an empty string.
 */
#include "ogg_tone.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace soundgen {

namespace {

// An Ogg page is its header followed by its body, and both are appended to the output as they are.
void AppendPage(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

// Encodes `total` samples of `sample`(i), the same on every channel.
std::string Encode(int channels, int rate, long total, const std::function<float(long)>& sample) {
  // Only mono or stereo and rates of at least 8000 are accepted. A count of zero still gives a
  // valid stream that has headers and no audio.
  if (channels < 1 || channels > 2 || rate < 8000 || total < 0) return {};
  vorbis_info info;
  vorbis_info_init(&info);
  // This is VBR at quality 0.1. On failure, info has already been initialised and must be cleared
  // before returning.
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.1f) != 0) {
    vorbis_info_clear(&info);
    return {};
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x51A7);  // a fixed serial keeps the output reproducible

  std::string out;
  ogg_packet header, headerComment, headerCode;
  // The three header packets must come before any audio. The flush forces them onto their own
  // pages even though those pages are not full.
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

  const long chunk = 1024;
  long written = 0;
  bool end = false;
  while (!end) {
    // Each count is the smaller of the chunk size and what remains. For example, a total of 5513
    // gives five chunks of 1024, one of 393, and then 0, which is the end-of-stream write.
    long count = total - written < chunk ? total - written : chunk;
    if (count > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      for (long i = 0; i < count; ++i) {
        float value = sample(written + i);
        // The encoder's buffer holds one float array per channel, and each channel gets the same
        // value.
        for (int c = 0; c < channels; ++c) buffer[c][i] = value;
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(count));
      written += count;
    } else {
      vorbis_analysis_wrote(&dsp, 0);  // end of stream
    }
    // Drains every block that is ready. Each one is analysed and passed through bitrate management
    // into packets, and full pages go to the output. The page marked end-of-stream stops the outer
    // loop.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          AppendPage(out, page);
          if (ogg_page_eos(&page)) end = true;
        }
      }
    }
    // If the end-of-stream write produced no end page through pageout, the remaining partial pages
    // are flushed. end is then set in any case so that the loop cannot spin.
    if (count == 0 && !end) {
      while (ogg_stream_flush(&stream, &page) != 0) {
        AppendPage(out, page);
        if (ogg_page_eos(&page)) end = true;
      }
      end = true;
    }
  }

  // The state is torn down in reverse order of initialisation.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace

// A negative length is refused here, while rate and channels are checked by Encode. With the
// defaults, 0.25 s × 22050 = 5512.5, which lround makes 5513 samples.
std::string EncodeOggTone(const ToneSpec& tone) {
  if (tone.seconds < 0.0) return {};
  const long total = static_cast<long>(std::lround(tone.seconds * tone.rate));
  // This is the phase step in radians per sample. For example, 440 Hz at 22050 Hz gives about
  // 0.1254.
  const double step = 2.0 * M_PI * tone.frequency / tone.rate;
  const double amplitude = tone.amplitude;
  return Encode(tone.channels, tone.rate, total, [&](long i) {
    return static_cast<float>(amplitude * std::sin(step * static_cast<double>(i)));
  });
}

// The last character is the octave, 0 to 8, and the rest must match a sharp name exactly
// (case-sensitive, no flats). MIDI = (octave + 1) × 12 + k, so A4 = 5 × 12 + 9 = 69 → 440 Hz, and
// C5 = 72 → about 523.25 Hz.
double NoteFrequency(const std::string& name) {
  static const char* const kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  if (name.size() < 2) return -1.0;
  const std::string pitch = name.substr(0, name.size() - 1);
  const char octave = name.back();
  if (octave < '0' || octave > '8') return -1.0;
  for (int k = 0; k < 12; ++k) {
    if (pitch == kNames[k]) {
      const int midi = (octave - '0' + 1) * 12 + k;
      return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    }
  }
  return -1.0;
}

// Words split on whitespace, and each must be name:seconds. The notes are appended to out, and the
// empty check at the end looks at out as a whole.
bool ParseNotes(const std::string& text, std::vector<Note>& out, std::string& error) {
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    const size_t colon = word.find(':');
    if (colon == std::string::npos) {
      error = "note '" + word + "' has no length";
      return false;
    }
    Note note;
    const std::string name = word.substr(0, colon);
    char* end = nullptr;
    note.seconds = std::strtod(word.c_str() + colon + 1, &end);
    // The whole rest of the word must be the number. "C5:" parses as 0 and fails, and the negated
    // comparison also rejects NaN.
    if (*end != '\0' || !(note.seconds > 0.0) || note.seconds > 60.0) {
      error = "note '" + word + "' has a bad length";
      return false;
    }
    // A rest keeps frequency 0, which EncodeOggNotes plays as silence.
    if (name != "R") {
      note.frequency = NoteFrequency(name);
      if (note.frequency <= 0.0) {
        error = "unknown note '" + name + "'";
        return false;
      }
    }
    out.push_back(note);
  }
  if (out.empty()) error = "no notes";
  return !out.empty();
}

std::string EncodeOggNotes(const std::vector<Note>& notes, double seconds, const ToneSpec& format) {
  if (notes.empty() || !(seconds > 0.0)) return {};
  // Sample ranges of the notes, repeated until the length is filled.
  struct Span {
    // start is inclusive and end is exclusive, both as sample indices.
    long start, end;
    double frequency;
  };
  std::vector<Span> spans;
  const long total = static_cast<long>(std::lround(seconds * format.rate));
  long at = 0;
  // Cycles through the notes until total is reached, and the last span is clipped at total. For
  // example, notes of 0.2 s and 0.1 s for 1 s at 22050 Hz give spans of 4410 and 2205 samples,
  // repeated, with the last one cut short. The minimum length of 1 guarantees that the loop
  // advances.
  for (size_t i = 0; at < total; i = (i + 1) % notes.size()) {
    const long length = std::max(1L, static_cast<long>(std::lround(notes[i].seconds * format.rate)));
    spans.push_back({at, std::min(total, at + length), notes[i].frequency});
    at += length;
  }
  const double amplitude = format.amplitude;
  // At 22050 Hz this is 110 samples. Encode has already refused rates below 8000, so ramp is at
  // least 40 and never zero.
  const long ramp = format.rate / 200;  // 5 ms in and out, so notes do not click
  size_t current = 0;
  double phase = 0.0;
  return Encode(format.channels, format.rate, total, [&](long i) {
    while (current + 1 < spans.size() && i >= spans[current].end) ++current;
    // current only moves forward, which relies on Encode asking for samples in order from 0. phase
    // carries across notes, so a change of pitch causes no jump; rests return before it advances.
    const Span& span = spans[current];
    if (span.frequency <= 0.0) return 0.0f;
    phase += 2.0 * M_PI * span.frequency / format.rate;
    const long fromStart = i - span.start, toEnd = span.end - 1 - i;
    // The envelope is the distance to the nearer end of the span over ramp, capped at 1. The first
    // and last samples are 0, and a span shorter than two ramps never reaches full volume. The
    // 0.8/0.2 mix keeps the peak at or below amplitude × envelope.
    const double envelope = std::min(1.0, std::min(fromStart, toEnd) / static_cast<double>(ramp));
    // a little of the octave above makes the tone less bare
    return static_cast<float>(amplitude * envelope * (0.8 * std::sin(phase) + 0.2 * std::sin(2.0 * phase)));
  });
}

}  // namespace soundgen
