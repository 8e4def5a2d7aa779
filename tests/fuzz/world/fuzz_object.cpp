// Any bytes: the ".object" decoder answers records or a reason, never a crash or a huge
// allocation; records it accepts build into nodes, geometry and materials on the fake device,
// and the tree clones with its skins rebound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_engine.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_log.h"
#include "quenlor_node.h"
#include "quenlor_object.h"
#include "quenlor_objectfile.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_root.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::StartEngine();
  Quenlor::objectfile::ObjectRecord record;
  std::string reason;
  if (!Quenlor::objectfile::DecodeObject(data, size, record, reason)) return 0;
  Quenlor::CObject object;
  object.Build(record);
  std::unique_ptr<Quenlor::CNode> instance(object.CreateInstance());
  if (instance) instance->ProcessTree(Quenlor::CNode::PROCESS_ALL);
  fuzzsupport::FakeSystem().ClearRecord();
  return 0;
}
