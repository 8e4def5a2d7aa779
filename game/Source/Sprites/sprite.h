// The game's 2-D picture: one textured quad in the board's plane, drawn through the render queue
// like any mesh node, showing a texture or playing an image list. CSpriteWrap plays one sprite's
// image list once and then stops drawing it.
//
// The position names the point of the quad the anchor chooses (0..8, 4 = centre). y grows
// upward: the picture's top row lies at the quad's top edge (whole-texture rectangle 0, 1, 1, 0).
// A deferred sprite (loadNow false) waits in CSceneLoader for its texture and has no quad until
// the loader builds it; a time set before that is applied by the build.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "quenlor_meshnode.h"

class CSprite : public Quenlor::CMeshNode {
 public:
  // The quad's depth in the sprite's space.
  static constexpr float QUAD_Z = 1000.0f;
  // A rectangle of the board's plane, in world units (y up).
  struct Rect {
    float left, bottom, right, top;
    bool operator==(const Rect& o) const {
      return left == o.left && bottom == o.bottom && right == o.right && top == o.top;
    }
  };
  // One rectangle of the quad in the sprite's space, with its texture coordinates at its edges.
  struct QuadRect {
    float x0, y0, x1, y1;
    float u0, u1, vBottom, vTop;
  };

  // Loads now and builds a quad of the size truncated to integers.
  CSprite(const std::string& name, float width, float height);
  // colour: ARGB, 0xFFFFFFFF white. With loadNow the size is the image's; without, the sprite
  // waits in CSceneLoader.
  CSprite(const std::string& name, uint32_t colour, bool filtered, bool loadNow);
  // A sprite still waiting in CSceneLoader leaves its list.
  ~CSprite() override;
  CSprite(const CSprite&) = delete;
  CSprite& operator=(const CSprite&) = delete;

  // textureRect: u at x = 0, u at x = w, v at y = 0, v at y = h. size: w, h. createMaterial
  // makes the material (effect and texture) and a new geometry; without it the geometry and
  // material stay and only the vertices change. Resets the angle.
  void buildQuad(uint32_t colour, const float textureRect[4], const int size[2], bool createMaterial);

  // --- placement and looks ---
  void setPosition(const Quenlor::CVector3& position) { m_position = position; }
  const Quenlor::CVector3& getPosition() const { return m_position; }
  void setAnchor(int anchor) { m_anchor = anchor; }
  int getAnchor() const { return m_anchor; }
  void setAngle(float angle) { m_angle = angle; }
  float getAngle() const { return m_angle; }
  void setMirror(bool mirror) { m_mirror = mirror; }
  bool getMirror() const { return m_mirror; }
  // Clamped to 0..1; NaN gives 0.
  void setAlpha(float alpha);
  float getAlpha() const { return m_alpha; }
  void setReverse(bool reverse) { m_reverse = reverse; }
  float getWidth() const { return m_width; }
  float getHeight() const { return m_height; }
  float getQuadWidth() const { return m_quadWidth; }
  float getQuadHeight() const { return m_quadHeight; }
  uint32_t getColour() const { return m_colour; }
  bool isFiltered() const { return m_filtered; }
  const std::string& getTextureName() const { return m_textureName; }
  bool isQuadBuilt() const { return m_quadBuilt; }

  // --- drawing: a sprite is drawn for one frame by queueing it ---
  void draw() { QueueForRendering(); }
  void drawAt(const Quenlor::CVector3& position);
  void updateAndDraw();
  void updateAndDrawAt(const Quenlor::CVector3& position);

  // --- image-list animation, on the texture of channel 0 of material 0 ---
  // Advances every texture by the frame time (backwards when reversed). False on the step that
  // wraps past the end of the list, and always while the length is 0.
  bool updateAnimation();
  float getAnimationTime() const;
  void setAnimationTime(float time);
  // Frame count / frames per second; 0 while there is no quad or no frame.
  float getAnimationLength() const;
  // One pass lasts `seconds`; ignored for a length of 0 or a duration of 0 or less.
  void setAnimationDuration(float seconds);
  // 0 while there is no quad.
  int getCurrentFrame() const;

  // Parts of the world this sprite leaves out of its quad in its next drawing, because opaque
  // pictures drawn later in that frame will cover them: a drawing uses them up, so holes told in
  // a frame the sprite is not drawn cannot reach a later one. Only an unturned, unmirrored sprite
  // leaves anything out, and only where its quad would draw.
  void setHoles(std::vector<Rect> holes) { m_holes = std::move(holes); }
  // Whether the sprite draws its picture's every pixel opaque over its quad: a picture without
  // transparency and one frame, through the sprite effects, at full alpha and colour alpha.
  bool drawsOpaque() const;
  // The quad's rectangle in the world with the sprite placed at `position`, unturned and
  // unmirrored.
  Rect quadRectAt(const Quenlor::CVector3& position) const;

  // Whether the sprite, seen through `viewProjection`, covers the whole screen with opaque
  // pixels: a picture without transparency, shown whole and unturned at full alpha and colour
  // alpha, through the sprite effects, which blend by source alpha with the depth test off.
  bool hidesWhatIsBehind(const Quenlor::CMatrix& viewProjection) const;

  // --- mesh node slots ---
  // Draws with the texture factor's alpha byte set to the sprite's alpha, then puts it back.
  plat::DeviceResult Render(uint32_t dwMaterial) override;
  // The world matrix from anchor, mirror, angle and position (the parent is not used), then one
  // item per material with an effect.
  int QueueForRendering() override;
  void Update() override { updateAnimation(); }
  bool IsInView() override { return true; }
  bool HidesWhatIsBehind(uint32_t dwMaterial, const Quenlor::CMatrix& viewProjection) override {
    return dwMaterial == 0 && hidesWhatIsBehind(viewProjection);
  }
  // A sprite is never left out for being covered: pictures leave out covered parts themselves
  // (setHoles).
  bool GetScreenBounds(uint32_t, const Quenlor::CMatrix&, Quenlor::CScreenRect&) override { return false; }

  // For CSceneLoader: the texture is loaded, the size taken from the image and the quad built.
  void buildDeferred();
  void setWaiting(bool waiting) { m_waiting = waiting; }

 private:
  Quenlor::CTextureInstance* textureInstance();
  const Quenlor::CTextureInstance* textureInstance() const;
  void computeWorldMatrix();
  Quenlor::CMatrix worldMatrix() const;
  // Where the anchor puts the quad's corner (0, 0) relative to the position.
  void anchorOffset(float& x, float& y) const;
  void buildWholeTexture(bool createMaterial);
  // The quad's vertices: its rectangles less the holes (in the sprite's space).
  void buildGeometry(const std::vector<Rect>& localHoles);

  std::vector<QuadRect> m_quadRects;  // the visible parts of a mostly transparent picture
  QuadRect m_wholeQuad{};             // the quad whole, drawn while skips are off
  bool m_builtTrimmed = true;         // whether the vertices hold m_quadRects
  uint32_t m_quadColour = 0xFFFFFFFFu;
  std::vector<Rect> m_holes;       // in the world, as set
  std::vector<Rect> m_builtHoles;  // in the sprite's space, as the vertices leave them out

  std::string m_textureName;
  int m_anchor = 4;
  Quenlor::CVector3 m_position;
  float m_angle = 0.0f;
  float m_width = 0.0f, m_height = 0.0f;
  float m_quadWidth = 0.0f, m_quadHeight = 0.0f;
  bool m_mirror = false;
  float m_rotationSpeed = 0.0f;  // radians per second; nothing sets it
  bool m_filtered = false;
  uint32_t m_colour = 0xFFFFFFFFu;
  bool m_quadBuilt = false;
  bool m_timePending = false;
  float m_pendingTime = 0.0f;
  bool m_reverse = false;
  float m_alpha = 1.0f;
  bool m_waiting = false;  // in CSceneLoader's list
};

// Owns one sprite and plays its image list once; after the pass it draws nothing.
class CSpriteWrap {
 public:
  // A deferred white sprite, time 0.
  explicit CSpriteWrap(const std::string& name);
  // A sprite of the given size, loaded now, time 0.
  CSpriteWrap(const std::string& name, float width, float height);
  virtual ~CSpriteWrap();
  CSpriteWrap(const CSpriteWrap&) = delete;
  CSpriteWrap& operator=(const CSpriteWrap&) = delete;

  void update();
  void render(const Quenlor::CVector3& position);
  void draw();
  bool isFinished() const { return m_finished; }

  void setPosition(const Quenlor::CVector3& position) { m_sprite->setPosition(position); }
  const Quenlor::CVector3& getPosition() const { return m_sprite->getPosition(); }
  void setAngle(float angle) { m_sprite->setAngle(angle); }
  void setAnchor(int anchor) { m_sprite->setAnchor(anchor); }
  void setAlpha(float alpha) { m_sprite->setAlpha(alpha); }
  float getAnimationLength() const { return m_sprite->getAnimationLength(); }
  CSprite* getSprite() const { return m_sprite; }

 private:
  CSprite* m_sprite;
  bool m_finished = false;
};
