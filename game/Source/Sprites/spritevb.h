// Sprite sheets (".map"): a texture, a frame rate, a frame size and the texture rectangle of
// every frame. All quads drawn from one sheet in a frame go into its CSpriteVB and are drawn
// with one call; CSpriteVBArray keeps the sheets by file name. CBaseSprite plays one frame
// animation, from a sheet or, for any other file, through its own CSprite.
//
// Each frame: CSpriteVBArray::resetAll, any number of CSpriteVB::addQuad, then
// CSpriteVBArray::queueAll; the render queue draws the sheets later in the frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "quenlor_material.h"
#include "quenlor_math.h"
#include "quenlor_rendertarget.h"
#include "quenlor_texture.h"

class CSprite;

// One frame's texture rectangle, kept as (left u, right u, top v, bottom v).
struct SPRITE_FRAME {
  float uLeft, uRight, vTop, vBottom;
};

struct SPRITE_SHEET_DATA {
  std::string texture;
  int fps = 0;  // truncated from the file
  int frameWidth = 0;
  int frameHeight = 0;
  std::vector<SPRITE_FRAME> frames;
};

// Numbers of a sheet the game can use; outside them the reader takes a default with a WARN line.
constexpr float SPRITE_SHEET_MAX_FPS = 1000.0f;
constexpr int SPRITE_SHEET_DEFAULT_FPS = 10;
constexpr int SPRITE_SHEET_MAX_SIDE = 2048;
// A frame size the sheet's loader takes from the first frame's rectangle on its picture.
constexpr int SPRITE_SIZE_FROM_PICTURE = -1;

// Parses the text of a ".map" file. A frame count below 1 or fewer rectangles than the count
// make it answer false with the reason in `error`. A frame rate outside 1 to 1000 takes 10, a
// frame side outside 1 to 2048 SPRITE_SIZE_FROM_PICTURE, a texture coordinate outside 0 to 1 the
// picture's edge, each with a WARN line naming `name`.
bool parseSpriteSheet(const char* data, size_t size, SPRITE_SHEET_DATA& out, std::string& error,
                      const std::string& name = "sprite sheet");

// One sheet vertex (format 0x1C2).
struct SPRITE_VB_VERTEX {
  float x, y, z;
  uint32_t diffuse;
  uint32_t specular;
  float u, v;
};

class CSpriteVB : public Quenlor::IRenderTarget {
 public:
  // Loads the sheet; the effect comes from the current render queue (none without one).
  CSpriteVB(const char* effectName, const std::string& name, uint32_t capacity);
  ~CSpriteVB() override = default;
  CSpriteVB(const CSpriteVB&) = delete;
  CSpriteVB& operator=(const CSpriteVB&) = delete;

  // Reads and checks the ".map" file and loads its texture. A missing file throws from the
  // resource manager; a sheet the reader rejects throws code 0 "Incorrect sprite sheet [name]".
  void load(const std::string& name);

  // One quad of frame `frame` centred on `position`, turned about its centre by `angle`; an
  // unturned frame of even size, texel for unit, whose edges are transparent gets only the part
  // that holds its visible texels. The arrays are made, at full capacity, by the first quad. Past the capacity, or for a frame the
  // sheet does not have, the quad is dropped and one error line is logged per frame.
  void addQuad(unsigned frame, const Quenlor::CVector3& position, float angle, uint32_t colour);
  void reset();

  unsigned getFrameCount() const { return static_cast<unsigned>(m_Frames.size()); }
  int getFps() const { return m_nFps; }
  // Frame count / frames per second, in seconds.
  float getDuration() const { return static_cast<float>(m_Frames.size()) / static_cast<float>(m_nFps); }
  int getFrameWidth() const { return m_nFrameWidth; }
  int getFrameHeight() const { return m_nFrameHeight; }
  const SPRITE_FRAME& getFrame(unsigned frame) const { return m_Frames[frame]; }
  const std::string& getName() const { return m_strName; }
  uint32_t getCapacity() const { return m_nCapacity; }
  uint32_t getVertexCount() const { return m_nVertexCount; }
  uint32_t getIndexCount() const { return m_nIndexCount; }
  // Null until the first quad.
  const SPRITE_VB_VERTEX* getVertices() const { return m_Vertices.empty() ? nullptr : m_Vertices.data(); }
  const uint16_t* getIndices() const { return m_Indices.empty() ? nullptr : m_Indices.data(); }

  // One indexed draw of every quad from memory; nothing without quads.
  plat::DeviceResult Render(uint32_t dwMaterial) override;
  // The sheet's material, whatever the index.
  Quenlor::CMaterial* GetMaterial(uint32_t /*dwMaterial*/) override { return &m_Material; }

 private:
  void dropQuad(const char* why);
  // Finds the part of each frame that holds its visible texels (m_Visible).
  void measureFrames();

  // Texels of a frame, from its top-left corner, right and bottom exclusive.
  struct TexelRect {
    int left, top, right, bottom;
  };

  std::string m_strName;
  std::vector<SPRITE_VB_VERTEX> m_Vertices;
  uint32_t m_nVertexCount = 0;
  uint32_t m_nCapacity;
  std::vector<uint16_t> m_Indices;
  uint32_t m_nIndexCount = 0;
  Quenlor::CMaterial m_Material;
  int m_nFrameWidth = 0;
  int m_nFrameHeight = 0;
  int m_nFps = 1;
  std::vector<SPRITE_FRAME> m_Frames;
  // Per frame, the texels around its visible ones (a texel's margin); empty where a frame is
  // drawn whole.
  std::vector<TexelRect> m_Visible;
  bool m_bDropLogged = false;
};

// The loaded sheets by file name; owns them.
class CSpriteVBArray {
 public:
  static CSpriteVBArray& getSingleton();
  CSpriteVBArray() = default;
  virtual ~CSpriteVBArray();
  CSpriteVBArray(const CSpriteVBArray&) = delete;
  CSpriteVBArray& operator=(const CSpriteVBArray&) = delete;

  // Registers a new sheet of 65535 vertices; a registered name is left alone.
  void add(const std::string& name);
  // Null for an unknown name.
  CSpriteVB* get(const std::string& name) const;
  void resetAll();
  // One render item per sheet, in the order of creation, into the current render queue.
  void queueAll();
  // Deletes every sheet (tests start from an empty registry).
  void clear();
  size_t getCount() const { return m_List.size(); }

 private:
  std::map<std::string, CSpriteVB*> m_Map;
  std::vector<CSpriteVB*> m_List;
};

// One playing frame animation: a ".map" sheet (the extension compared exactly) through the
// registry, any other file through its own deferred CSprite. A sheet keeps its time in render,
// so it advances only in frames in which it is drawn; an ended animation keeps showing its last
// frame.
class CBaseSprite {
 public:
  explicit CBaseSprite(const std::string& fileName);
  virtual ~CBaseSprite();
  CBaseSprite(const CBaseSprite&) = delete;
  CBaseSprite& operator=(const CBaseSprite&) = delete;

  void render(const Quenlor::CVector3& position);
  void renderAtOwnPosition() { render(m_position); }
  // Looks one frame ahead: false when one more frame step would reach the end, and always for
  // an animation of no length.
  bool isPlaying() const;
  void restart();
  void setPosition(const Quenlor::CVector3& position) { m_position = position; }
  const Quenlor::CVector3& getPosition() const { return m_position; }
  void setAngle(float angle);
  // Seconds: the sheet's duration, or the image list's length as it is now (0 until a deferred
  // sprite is built).
  float getDuration() const;
  float getElapsed() const { return m_fElapsed; }
  CSprite* getSprite() const { return m_pSprite; }
  const std::string& getFileName() const { return m_strFileName; }

 private:
  float m_fDuration = 0.0f;
  float m_fElapsed = 0.0f;
  CSprite* m_pSprite = nullptr;
  std::string m_strFileName;
  float m_fAngle = 0.0f;
  uint32_t m_dwColour = 0xFFFFFFFFu;
  Quenlor::CVector3 m_position;
};
