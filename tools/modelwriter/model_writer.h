// Writes ".object" bytes: field by field (tests build broken files with it) and whole records
// (fixtures and the demo models of mkobject).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "quenlor_objectfile.h"

namespace modelwriter {

class ModelBytes {
 public:
  ModelBytes& U32(uint32_t value);
  ModelBytes& Float(float value);
  // u32 length, then the bytes.
  ModelBytes& String(const std::string& text);
  // A u32 byte count, then the bytes as they are.
  ModelBytes& Block(const std::vector<uint8_t>& bytes);
  ModelBytes& Raw(const void* data, size_t size);
  // u32 length 64 and sixteen floats.
  ModelBytes& Matrix(const float m[16]);

  ModelBytes& Material(const Quenlor::objectfile::MaterialRecord& material);
  // The node with its payload and children. Indices go out as 16-bit values, as 32-bit ones
  // when the record says the file held them so.
  ModelBytes& Node(const Quenlor::objectfile::NodeRecord& node);
  ModelBytes& AnimationSet(const Quenlor::objectfile::AnimationSetRecord& set);
  ModelBytes& Object(const Quenlor::objectfile::ObjectRecord& object);

  const std::string& Bytes() const { return m_Bytes; }
  size_t Size() const { return m_Bytes.size(); }

 private:
  std::string m_Bytes;
};

// The whole file of a record.
std::string WriteObject(const Quenlor::objectfile::ObjectRecord& object);

// The identity matrix as sixteen floats, for records built by hand.
void Identity(float m[16]);

}  // namespace modelwriter
