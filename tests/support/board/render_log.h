// What a frame put into a render queue, in submission order: sprites as texture name, world
// translation, quad size and alpha; sprite sheets as sheet name and vertex count; other scene
// nodes as node name. Header only:
// it needs the game's sprite types, so only game tests include it.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Sprites/sprite.h"
#include "Sprites/spritevb.h"
#include "quenlor_renderqueue.h"

namespace testsupport {

struct RenderLogEntry {
  enum Kind { SPRITE, SHEET, OTHER };
  Kind kind = OTHER;
  std::string container;  // empty: the queue skipped the item
  std::string name;       // texture or sheet file name; other nodes: the node's name
  uint32_t material = 0;
  // Sprites.
  Quenlor::CVector3 translation;
  float width = 0.0f, height = 0.0f;
  float alpha = 0.0f;
  // Sheets, as they stood when queued.
  uint32_t vertices = 0;

  // "sprite a.png (10, 20, 0) 100x50 alpha 0.5 nosort", "sheet b.map 8 vertices nosort" or
  // "other ceguiquad material 0 nosort".
  std::string Text() const {
    char buffer[256];
    if (kind == SPRITE)
      std::snprintf(buffer, sizeof buffer, "sprite %s (%g, %g, %g) %gx%g alpha %g %s", name.c_str(),
                    static_cast<double>(translation.x), static_cast<double>(translation.y),
                    static_cast<double>(translation.z), static_cast<double>(width), static_cast<double>(height),
                    static_cast<double>(alpha), container.c_str());
    else if (kind == SHEET)
      std::snprintf(buffer, sizeof buffer, "sheet %s %u vertices %s", name.c_str(), static_cast<unsigned>(vertices),
                    container.c_str());
    else
      std::snprintf(buffer, sizeof buffer, "other %s material %u %s", name.c_str(), static_cast<unsigned>(material),
                    container.c_str());
    return buffer;
  }
};

// Records a queue's items for its lifetime.
class RenderLog : public Quenlor::IRenderRecorder {
 public:
  explicit RenderLog(std::shared_ptr<Quenlor::CRenderQueue> queue) : m_pQueue(std::move(queue)) {
    m_pQueue->SetRecorder(this);
  }
  ~RenderLog() override { m_pQueue->SetRecorder(nullptr); }
  RenderLog(const RenderLog&) = delete;
  RenderLog& operator=(const RenderLog&) = delete;

  void OnAdd(const Quenlor::CRenderItem& item, const std::string& containerName) override {
    RenderLogEntry entry;
    entry.container = containerName;
    entry.material = item.dwMaterial;
    if (auto sprite = dynamic_cast<const CSprite*>(item.pTarget)) {
      entry.kind = RenderLogEntry::SPRITE;
      entry.name = sprite->getTextureName();
      entry.translation = sprite->GetWorldMatrix(0).GetRow(3);
      entry.width = sprite->getQuadWidth();
      entry.height = sprite->getQuadHeight();
      entry.alpha = sprite->getAlpha();
    } else if (auto sheet = dynamic_cast<const CSpriteVB*>(item.pTarget)) {
      entry.kind = RenderLogEntry::SHEET;
      entry.name = sheet->getName();
      entry.vertices = sheet->getVertexCount();
    } else if (auto node = dynamic_cast<const Quenlor::CNode*>(item.pTarget)) {
      entry.name = node->GetName();
    }
    m_Entries.push_back(entry);
  }

  const std::vector<RenderLogEntry>& Entries() const { return m_Entries; }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const RenderLogEntry& entry : m_Entries) lines.push_back(entry.Text());
    return lines;
  }
  void Clear() { m_Entries.clear(); }

 private:
  std::shared_ptr<Quenlor::CRenderQueue> m_pQueue;
  std::vector<RenderLogEntry> m_Entries;
};

}  // namespace testsupport
