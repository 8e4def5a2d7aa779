// The memory-pairs mini-game before some levels: a grid of covered cells hides pairs of fish
// pictures; two cells open at a time, equal pictures are cleared, different ones close again.
// One pair shows the level's species: clearing it frees a 3-D fish that stays for later games.
// When every cell is cleared the grid fades out over a second and the game posts its end.
#pragma once
#include <list>
#include <string>
#include <vector>

#include "Sprites/functions.h"
#include "quenlor_math.h"

class CSprite;
class CSpriteWrap;
class CSimpleAnimation;
class CMiniGameCell;

// Told after every state change of a cell.
class CStateChangeCallback {
 public:
  virtual ~CStateChangeCallback() = default;
  virtual void onStateChanged(CMiniGameCell* cell) = 0;
};

// One picture kind: its three files and whether it shows a species that can be freed.
struct CMiniGameKind {
  int id = 0;
  std::string opening;  // image list played while the cell opens
  std::string still;    // the open cell's picture
  std::string closing;  // image list played while it closes
  bool fish = false;    // ids 1 to 6
};

// Every kind in table order, and the same split into fish kinds and plain kinds.
class CMiniGameKinds {
 public:
  CMiniGameKinds();

  // The kind of that id, or the first of the table when none has it.
  const CMiniGameKind& find(int id) const;

  std::vector<CMiniGameKind> all;
  std::vector<CMiniGameKind> fish;
  std::vector<CMiniGameKind> plain;
};

// The model of a fish kind's species; empty for any other id.
std::string getMiniGameFishModel(int id);

class CMiniGameCell {
 public:
  enum State { CLOSED = 0, OPENING = 1, OPEN = 2, CLOSING = 3, CLEARED = 4 };

  static constexpr float SIZE = 77.0f;

  // The cover shows the piece of "field-mini-game.dds" for that column and row.
  CMiniGameCell(const Quenlor::CVector3& position, int column, int row, CStateChangeCallback* listener);
  virtual ~CMiniGameCell();
  CMiniGameCell(const CMiniGameCell&) = delete;
  CMiniGameCell& operator=(const CMiniGameCell&) = delete;

  // The kind and a new still picture of it.
  void setKind(const CMiniGameKind& kind);
  // Closed: opens. Open: closes. Any other state: nothing.
  void click();
  // Open: closes ("noselect_minigame.ogg").
  void close();
  // Cleared with or without the freed fish; posts the score record.
  void clear(bool withFish);
  // Cleared at once, quietly: the cell without a partner in a grid of an odd count.
  void markCleared();

  // The running animation; its end opens or closes the cell. A clear effect that has ended goes.
  void update();
  // The background at `alpha`, then what the state shows.
  void render(float alpha);
  // Strictly within half a cell of the centre on both axes.
  bool hitTest(const Quenlor::CVector3& point) const;

  const Quenlor::CVector3& getPosition() const { return m_position; }
  int getState() const { return m_state; }
  const CMiniGameKind& getKind() const { return m_kind; }
  bool isHovered() const { return m_hovered; }
  void setHovered(bool hovered) { m_hovered = hovered; }
  CSprite* getBackground() const { return m_background; }
  CSprite* getCover() const { return m_cover; }
  CSprite* getStill() const { return m_still; }
  CSimpleAnimation* getAnimation() const { return m_animation; }
  CSpriteWrap* getClearEffect() const { return m_clearEffect; }

 private:
  // Drops the running animation, starts the new state's one and tells the listener.
  void setState(int state);

  Quenlor::CVector3 m_position;
  CSprite* m_background = nullptr;
  CSprite* m_cover = nullptr;
  CSprite* m_highlight = nullptr;
  CSprite* m_still = nullptr;
  bool m_hovered = false;
  CMiniGameKind m_kind;
  int m_state = CLOSED;
  CSimpleAnimation* m_animation = nullptr;
  CStateChangeCallback* m_listener;
  CSpriteWrap* m_clearEffect = nullptr;
};

class CMiniGame : public CStateChangeCallback {
 public:
  CMiniGame();
  ~CMiniGame() override;
  CMiniGame(const CMiniGame&) = delete;
  CMiniGame& operator=(const CMiniGame&) = delete;

  // A new grid of columns x rows around `position` whose first pair shows the species `fish`.
  // before and after are not used.
  void setup(const Quenlor::CVector3& position, int columns, int rows, int fish, const std::string& before,
             const std::string& after);
  // The fish freed so far swim again, in the foreground.
  void start();

  void onClick(const Quenlor::CVector3& point);
  void onHover(const Quenlor::CVector3& point);
  void onKey(int) {}

  void update();
  void renderBackground();
  void render();
  // Every cell cleared (an empty grid too).
  bool isFinished() const;

  void onStateChanged(CMiniGameCell* cell) override;

  // The first cell whose centre lies strictly within half a cell of the point, or null.
  CMiniGameCell* hitTest(const Quenlor::CVector3& point) const;
  // The centre of the cell at that column and row.
  Quenlor::CVector3 cellCentre(int column, int row) const;

  const std::list<CMiniGameCell*>& getCells() const { return m_cells; }
  const std::vector<CSprite*>& getFrame() const { return m_frame; }
  CSprite* getBackground() const { return m_background; }
  CMiniGameCell* getHovered() const { return m_hovered; }
  CMiniGameCell* getFirstPick() const { return m_firstPick; }
  CMiniGameCell* getSecondPick() const { return m_secondPick; }
  const CMiniGameKinds& getKinds() const { return m_kinds; }
  const std::vector<std::string>& getFreedFish() const { return m_freedFish; }
  float getFadeOut() { return m_fadeOut.getValue(); }
  int getColumns() const { return m_columns; }
  int getRows() const { return m_rows; }

 private:
  void clearGrid();
  void buildFrame();
  void addFramePiece(const char* file, int column, int row, float dx, float dy, int anchor);
  void compare();

  std::list<CMiniGameCell*> m_cells;
  std::vector<CSprite*> m_frame;
  CSprite* m_background = nullptr;
  CMiniGameCell* m_hovered = nullptr;
  CMiniGameKinds m_kinds;
  CMiniGameCell* m_firstPick = nullptr;
  CMiniGameCell* m_secondPick = nullptr;
  Quenlor::CVector3 m_position;
  int m_columns = 0;
  int m_rows = 0;
  CDecrementFunction m_fadeOut;
  std::vector<std::string> m_freedFish;
};
