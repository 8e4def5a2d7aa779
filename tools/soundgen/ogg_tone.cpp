#include "ogg_tone.h"

#include <vorbis/vorbisenc.h>

#include <cmath>

namespace soundgen {

namespace {

void AppendPage(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

}  // namespace

std::string EncodeOggTone(const ToneSpec& tone) {
  if (tone.channels < 1 || tone.channels > 2 || tone.rate < 8000 || tone.seconds < 0.0) return {};
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, tone.channels, tone.rate, 0.1f) != 0) {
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
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

  const long total = static_cast<long>(std::lround(tone.seconds * tone.rate));
  const long chunk = 1024;
  const double step = 2.0 * M_PI * tone.frequency / tone.rate;
  long written = 0;
  bool end = false;
  while (!end) {
    long count = total - written < chunk ? total - written : chunk;
    if (count > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      for (long i = 0; i < count; ++i) {
        float sample = static_cast<float>(tone.amplitude * std::sin(step * static_cast<double>(written + i)));
        for (int c = 0; c < tone.channels; ++c) buffer[c][i] = sample;
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(count));
      written += count;
    } else {
      vorbis_analysis_wrote(&dsp, 0);  // end of stream
    }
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
    if (count == 0 && !end) {
      while (ogg_stream_flush(&stream, &page) != 0) {
        AppendPage(out, page);
        if (ogg_page_eos(&page)) end = true;
      }
      end = true;
    }
  }

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace soundgen
