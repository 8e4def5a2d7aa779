// The GUI library's renderer, geometry buffers, textures, render target and resource provider
// on the engine: GUI files are engine resources, GUI textures engine textures, and the
// triangles of every geometry buffer become mesh nodes ("ceguiquad") drawn through the current
// render queue with "TranspNoZForGui.fx". The GUI render stage queues them once per frame
// (RenderQuads). Compile with NDEBUG: the GUI headers define DEBUG otherwise.
#pragma once
#include <CEGUI/GeometryBuffer.h>
#include <CEGUI/Renderer.h>
#include <CEGUI/RenderTarget.h>
#include <CEGUI/ResourceProvider.h>
#include <CEGUI/Size.h>
#include <CEGUI/String.h>
#include <CEGUI/Texture.h>
#include <CEGUI/Vector.h>
#include <CEGUI/Vertex.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "quenlor_meshnode.h"
#include "quenlor_texture.h"

namespace CEGUI {
class Font;
}

namespace Quenlor {

// Code page 1251 text to the GUI's strings and back; a character without a byte becomes '?'.
CEGUI::String ToGuiString(const std::string& text);
std::string FromGuiString(const CEGUI::String& text);

class CCEGUIRenderer;

class CCEGUITexture : public CEGUI::Texture {
 public:
  CCEGUITexture(CCEGUIRenderer& owner, const CEGUI::String& name);
  ~CCEGUITexture() override;

  const CEGUI::String& getName() const override { return m_Name; }
  const CEGUI::Sizef& getSize() const override { return m_Size; }
  const CEGUI::Sizef& getOriginalDataSize() const override { return m_DataSize; }
  const CEGUI::Vector2f& getTexelScaling() const override { return m_TexelScaling; }
  // The engine texture of the file. A missing file throws code 4 with its name and leaves no
  // texture registered under it; an image that does not decode throws code 10.
  void loadFromFile(const CEGUI::String& filename, const CEGUI::String& resourceGroup) override;
  void loadFromMemory(const void* buffer, const CEGUI::Sizef& size, PixelFormat format) override;
  // RGBA bytes into that rectangle of level 0.
  void blitFromMemory(const void* sourceData, const CEGUI::Rectf& area) override;
  // Level 0 as RGBA bytes.
  void blitToMemory(void* targetData) override;
  bool isPixelFormatSupported(const PixelFormat format) const override;

  // An empty texture of that size (createTexture with a size).
  void CreateEmpty(const CEGUI::Sizef& size);
  const CTextureInstance& GetInstance() const { return m_Instance; }
  // Bumped on every change of the pixels or the texture, so buffers know to rebuild.
  unsigned GetGeneration() const { return m_nGeneration; }

 private:
  void TakeSizes();
  // A fresh "tex_%d" texture from RGBA or RGB bytes.
  void LoadRaw(const void* buffer, unsigned width, unsigned height, PixelFormat format);

  CCEGUIRenderer& m_Owner;
  CEGUI::String m_Name;
  CTextureInstance m_Instance;
  std::string m_strEngineName;  // what the texture manager knows it as; empty: nothing loaded
  CEGUI::Sizef m_Size{0.0f, 0.0f};
  CEGUI::Sizef m_DataSize{0.0f, 0.0f};
  CEGUI::Vector2f m_TexelScaling{0.0f, 0.0f};
  unsigned m_nGeneration = 0;
};

class CCEGUIGeometryBuffer : public CEGUI::GeometryBuffer {
 public:
  explicit CCEGUIGeometryBuffer(CCEGUIRenderer& owner);
  ~CCEGUIGeometryBuffer() override;

  // Appends this buffer's nodes to the renderer's list of the frame, rebuilt first when the
  // buffer changed since they were made.
  void draw() const override;
  void setTranslation(const CEGUI::Vector3f& v) override;
  void setRotation(const CEGUI::Quaternion& r) override;
  void setPivot(const CEGUI::Vector3f& p) override;
  void setClippingRegion(const CEGUI::Rectf& region) override;
  void appendVertex(const CEGUI::Vertex& vertex) override;
  void appendGeometry(const CEGUI::Vertex* const vbuff, CEGUI::uint vertex_count) override;
  void setActiveTexture(CEGUI::Texture* texture) override;
  void reset() override;
  CEGUI::Texture* getActiveTexture() const override { return m_pActiveTexture; }
  CEGUI::uint getVertexCount() const override { return static_cast<CEGUI::uint>(m_Vertices.size()); }
  CEGUI::uint getBatchCount() const override { return static_cast<CEGUI::uint>(m_Batches.size()); }
  void setRenderEffect(CEGUI::RenderEffect* effect) override;
  CEGUI::RenderEffect* getRenderEffect() override { return m_pEffect; }
  void setClippingActive(const bool active) override;
  bool isClippingActive() const override { return m_bClipping; }

  const CEGUI::Vector3f& GetTranslation() const { return m_Translation; }
  // Positions are scaled about the buffer's origin before the translation (one-frame texts).
  void SetScale(float scale);
  // The nodes as they stand after the last rebuild.
  const std::vector<std::shared_ptr<CMeshNode>>& GetNodes() const { return m_Nodes; }

 private:
  struct CBatch {
    CCEGUITexture* texture;
    size_t first;
    size_t count;
  };
  void Rebuild() const;
  void Invalidate() { m_bDirty = true; }

  CCEGUIRenderer& m_Owner;
  std::vector<CEGUI::Vertex> m_Vertices;
  std::vector<CBatch> m_Batches;
  CCEGUITexture* m_pActiveTexture = nullptr;
  CEGUI::Vector3f m_Translation{0.0f, 0.0f, 0.0f};
  CEGUI::Rectf m_ClipRect{0.0f, 0.0f, 0.0f, 0.0f};
  bool m_bClipping = true;
  float m_fScale = 1.0f;
  CEGUI::RenderEffect* m_pEffect = nullptr;
  bool m_bWarnedRotation = false;
  bool m_bWarnedEffect = false;
  mutable bool m_bDirty = true;
  mutable std::vector<unsigned> m_TextureGenerations;
  mutable std::vector<std::shared_ptr<CMeshNode>> m_Nodes;
};

// The screen: draws buffers and queues straight into the frame list.
class CCEGUIRenderTarget : public CEGUI::RenderTarget {
 public:
  explicit CCEGUIRenderTarget(const CEGUI::Rectf& area) : m_Area(area) {}
  void draw(const CEGUI::GeometryBuffer& buffer) override { buffer.draw(); }
  void draw(const CEGUI::RenderQueue& queue) override;
  void setArea(const CEGUI::Rectf& area) override;
  const CEGUI::Rectf& getArea() const override { return m_Area; }
  bool isImageryCache() const override { return false; }
  void activate() override {}
  void deactivate() override {}
  void unprojectPoint(const CEGUI::GeometryBuffer&, const CEGUI::Vector2f& in,
                      CEGUI::Vector2f& out) const override {
    out = in;
  }

 private:
  CEGUI::Rectf m_Area;
};

class CCEGUIRenderer : public CEGUI::Renderer {
 public:
  enum ETextFormat { TEXT_LEFT, TEXT_CENTRED, TEXT_WORDWRAP_LEFT, TEXT_WORDWRAP_CENTRED };

  // Display size from the device viewport (800 x 600 without a device).
  CCEGUIRenderer();
  ~CCEGUIRenderer() override;

  CEGUI::RenderTarget& getDefaultRenderTarget() override { return m_DefaultTarget; }
  CEGUI::GeometryBuffer& createGeometryBuffer() override;
  void destroyGeometryBuffer(const CEGUI::GeometryBuffer& buffer) override;
  void destroyAllGeometryBuffers() override;
  // Windows then draw straight to the screen.
  CEGUI::TextureTarget* createTextureTarget() override { return nullptr; }
  void destroyTextureTarget(CEGUI::TextureTarget*) override {}
  void destroyAllTextureTargets() override {}
  CEGUI::Texture& createTexture(const CEGUI::String& name) override;
  CEGUI::Texture& createTexture(const CEGUI::String& name, const CEGUI::String& filename,
                                const CEGUI::String& resourceGroup) override;
  CEGUI::Texture& createTexture(const CEGUI::String& name, const CEGUI::Sizef& size) override;
  void destroyTexture(CEGUI::Texture& texture) override;
  void destroyTexture(const CEGUI::String& name) override;
  void destroyAllTextures() override;
  CEGUI::Texture& getTexture(const CEGUI::String& name) const override;
  bool isTextureDefined(const CEGUI::String& name) const override;
  // Starts the frame's list of nodes afresh.
  void beginRendering() override;
  void endRendering() override {}
  void setDisplaySize(const CEGUI::Sizef& size) override;
  const CEGUI::Sizef& getDisplaySize() const override { return m_DisplaySize; }
  const CEGUI::Vector2f& getDisplayDPI() const override { return m_DisplayDPI; }
  CEGUI::uint getMaxTextureSize() const override { return 512; }
  const CEGUI::String& getIdentifierString() const override { return m_Identifier; }

  // Queues the frame's nodes into the current render queue in the order drawn, then the
  // one-frame texts.
  void RenderQuads();

  // Text drawn this frame outside any window: `font` (null: the default font), code page 1251
  // `text` inside `rect` (pixels), ARGB `colour`, scaled about the rectangle's top left.
  void QueueText(CEGUI::Font* font, const std::string& text, const CEGUI::Rectf& rect, ETextFormat format,
                 bool centreVertically, uint32_t colour, float scale = 1.0f);
  // Forgets the one-frame texts (the GUI frame handler at the end of the frame).
  void ClearQueuedTexts() { m_Texts.clear(); }
  size_t GetQueuedTextCount() const { return m_Texts.size(); }
  const CCEGUIGeometryBuffer* GetQueuedText(size_t i) const { return m_Texts.at(i).get(); }

  // Used by the buffers.
  void AddToFrame(const std::shared_ptr<CMeshNode>& node) { m_FrameNodes.push_back(node); }
  const std::vector<std::shared_ptr<CMeshNode>>& GetFrameNodes() const { return m_FrameNodes; }
  unsigned NextTextureNumber() { return ++m_nTextureCounter; }

 private:
  CEGUI::Sizef m_DisplaySize;
  CEGUI::Vector2f m_DisplayDPI{96.0f, 96.0f};
  CEGUI::String m_Identifier{"Quenlor renderer"};
  CCEGUIRenderTarget m_DefaultTarget;
  std::vector<std::unique_ptr<CCEGUIGeometryBuffer>> m_Buffers;
  std::map<CEGUI::String, std::unique_ptr<CCEGUITexture>> m_Textures;
  std::vector<std::shared_ptr<CMeshNode>> m_FrameNodes;
  std::vector<std::unique_ptr<CCEGUIGeometryBuffer>> m_Texts;
  unsigned m_nTextureCounter = 0;
};

class CCEGUIResourceProvider : public CEGUI::ResourceProvider {
 public:
  // The file's bytes through the resource manager; a missing file, or an empty name, throws
  // code 4. The group is ignored.
  void loadRawDataContainer(const CEGUI::String& filename, CEGUI::RawDataContainer& output,
                            const CEGUI::String& resourceGroup) override;
  void unloadRawDataContainer(CEGUI::RawDataContainer& data) override;
  // The file last asked for, for a message: the library's own errors do not say which file they
  // were reading. "[name]", or "[name] named in [skin file]" for a file that is no skin file
  // (scheme, imageset, looknfeel, font, layout) when one was read before it (a font file's font);
  // empty before the first.
  static std::string LastFileAskedFor();
  // While one lives, a file read again gives a copy of the bytes read the first time, unpacked
  // once: the GUI's fonts read the same font file at several sizes.
  class CSharedReads {
   public:
    CSharedReads();
    ~CSharedReads();
    CSharedReads(const CSharedReads&) = delete;
    CSharedReads& operator=(const CSharedReads&) = delete;
  };
  // Resource names matching the pattern ('*', '?', ASCII case ignored), sorted.
  size_t getResourceGroupFileNames(std::vector<CEGUI::String>& out, const CEGUI::String& pattern,
                                   const CEGUI::String& resourceGroup) override;
};

}  // namespace Quenlor
