/*
 * Wraps zlib's raw deflate in each direction as a single call. Each call uses a fresh stream and
 * ends it before returning.
 */
#include "quenlor_filter.h"

#include <zlib.h>

namespace Quenlor {

bool CFilterZLib::Encode(void* dst, unsigned& dstLen, const void* src, unsigned srcLen) {
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    dstLen = 0;
    return false;
  }
  unsigned char spare = 0;
  stream.next_in = static_cast<Bytef*>(const_cast<void*>(src));
  stream.avail_in = srcLen;
  // A null dst gives deflate no room to write, so the stream cannot reach its end and Encode
  // answers false.
  stream.next_out = dst ? static_cast<Bytef*>(dst) : &spare;
  stream.avail_out = dst ? dstLen : 0;
  int result = deflate(&stream, Z_FINISH);
  dstLen = static_cast<unsigned>(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END;
}

bool CFilterZLib::Decode(void* dst, unsigned dstLen, const void* src, unsigned srcLen) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) return false;
  // zlib refuses a null output pointer even when there is no room to write.
  unsigned char spare = 0;
  stream.next_in = static_cast<Bytef*>(const_cast<void*>(src));
  stream.avail_in = srcLen;
  stream.next_out = dst ? static_cast<Bytef*>(dst) : &spare;
  stream.avail_out = dst ? dstLen : 0;
  int result = inflate(&stream, Z_FINISH);
  // A stream that ends after fewer than dstLen bytes answers false. So does one longer than
  // dstLen, which fills dst and stops short of its end.
  bool complete = result == Z_STREAM_END && stream.total_out == dstLen;
  inflateEnd(&stream);
  return complete;
}

IFilter* CreateFilterById(int id) {
  if (id == CFilterZLib::ID) return new CFilterZLib;
  return nullptr;
}

}  // namespace Quenlor
