// Byte-stream filters of archive entries: id 0 is stored as is, id 1 is a raw deflate stream.
#pragma once

namespace Quenlor {

class IFilter {
 public:
  virtual int GetId() = 0;
  // Packs src into dst; dstLen gives the room and receives the bytes written. True when the
  // whole stream fit.
  virtual bool Encode(void* dst, unsigned& dstLen, const void* src, unsigned srcLen) = 0;
  // Unpacks src into dst. True only when the stream ended and produced exactly dstLen bytes;
  // a damaged stream leaves dst partly written and answers false.
  virtual bool Decode(void* dst, unsigned dstLen, const void* src, unsigned srcLen) = 0;
  // Callers delete filters through this interface.
  virtual ~IFilter() = default;
};

// Raw deflate (no zlib or gzip header): level 9, window bits -15, memory level 9.
class CFilterZLib : public IFilter {
 public:
  enum { ID = 1 };
  int GetId() override { return ID; }
  bool Encode(void* dst, unsigned& dstLen, const void* src, unsigned srcLen) override;
  bool Decode(void* dst, unsigned dstLen, const void* src, unsigned srcLen) override;
};

// A new filter for the id (the caller deletes it), or null for an id without one.
IFilter* CreateFilterById(int id);

}  // namespace Quenlor
