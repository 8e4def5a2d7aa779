/*
 * Runs a memory-pairs mini-game. CMiniGameKinds builds each kind's sprite file names from a table,
 * and CMiniGame::setup lays out a grid of cells, gives random pairs of cells the same kind (the
 * first pair being the level's fish species) and builds the frame. A cell moves from CLOSED
 * through OPENING to OPEN, then through CLOSING back to CLOSED or on to CLEARED. Each setState
 * call reports to CMiniGame::onStateChanged, which tracks two picks and compares them once both
 * are open. Clearing posts GE_ITEM_DESTROYED score records, while a freed fish and the end of the
 * fade post GE_FISH_FREED; update() must run each frame for animations and the fade to advance.
 */
#include "minigame.h"

#include <cmath>

#include "Services/helpers.h"
#include "Services/services.h"
#include "Sprites/simpleanim.h"
#include "Sprites/sprite.h"
#include "World/fish.h"
#include "quenlor_chainnode.h"
#include "quenlor_log.h"
#include "quenlor_random.h"
#include "quenlor_timer.h"

namespace {

const uint32_t WHITE = 0xFFFFFFFFu;
// Half a cell is both the hit box radius and the frame pieces' offset.
const float HALF_CELL = CMiniGameCell::SIZE / 2.0f;
// Fish further than this from the grid in x have left the screen.
const float FISH_LIMIT = 450.0f;

// One row of the kind table: the stem and, for the three species drawn without the triple
// frames, the plain suffixes.
struct KindRow {
  int id;
  const char* stem;
  bool tripple;
  const char* still;  // null: stem + suffix
};

// Ids 1 to 6 are the fish kinds, whose matched pair frees a fish; all other ids are plain.
const KindRow KIND_TABLE[] = {
    {7, "acanthurus", true, nullptr},
    {8, "bicolor_angel", true, nullptr},
    {1, "butterfly", true, nullptr},
    {2, "emperior_angel", false, nullptr},
    {9, "convict_tang", true, nullptr},
    {10, "flame_angel", true, nullptr},
    {11, "hepatus", true, nullptr},
    {12, "Juvenal", true, nullptr},
    {4, "morish_idol", true, nullptr},
    {13, "majestic_angel", true, nullptr},
    {5, "percula", true, nullptr},
    {14, "purple_tang", true, "cell_purple_tang_tripple_0011.dds"},
    {15, "regal_angel", true, nullptr},
    {16, "yellow_angel", true, nullptr},
    {3, "Fish_Surgeon", false, nullptr},
    {6, "Picasso_triggerfish", false, nullptr},
};

// The list is indexed by id - 1, so id 3 gives "Surgeon.object".
const char* const FISH_MODELS[] = {"buterfly.object", "EmperiorAngel.object", "Surgeon.object",
                                   "moorish.object",  "Percula.object",       "picasso.object"};

void postScore(int count) {
  // The record travels as the event's argument, carrying the points (1, or 5 for a freed fish).
  EFFECT_DATA* data = new EFFECT_DATA;
  data->position = Quenlor::CVector3(0.0f, 0.0f, 0.0f);
  data->count = count;
  data->combo = false;
  CGameServices::getSingleton().postEventRecord(GAME_EVENT(GE_ITEM_DESTROYED, reinterpret_cast<std::intptr_t>(data)));
}

void logError(const std::string& text) { Quenlor::LogWrite(Quenlor::LOG_ERROR, text); }

}  // namespace

// ---------------------------------------------------------------------------------------------

CMiniGameKinds::CMiniGameKinds() {
  // Example: {8, "bicolor_angel", true} gives "cell_bicolor_angel_tripple.ifl",
  // "cell_bicolor_angel_tripple_0012.dds" and "cell_bicolor_angel_tripple_return.ifl". Purple tang
  // overrides only its still picture.
  for (const KindRow& row : KIND_TABLE) {
    CMiniGameKind kind;
    kind.id = row.id;
    const std::string base = std::string("cell_") + row.stem + (row.tripple ? "_tripple" : "");
    kind.opening = base + ".ifl";
    kind.still = row.still ? row.still : base + "_0012.dds";
    kind.closing = base + "_return.ifl";
    // Every kind goes into `all` and into exactly one of `fish` or `plain`.
    kind.fish = row.id >= 1 && row.id <= 6;
    all.push_back(kind);
    (kind.fish ? fish : plain).push_back(kind);
  }
}

const CMiniGameKind& CMiniGameKinds::find(int id) const {
  for (const CMiniGameKind& kind : all)
    if (kind.id == id) return kind;
  // An unknown id falls back to the first table row, id 7.
  return all.front();
}

// Ids outside 1 to 6 have no model and give an empty string.
std::string getMiniGameFishModel(int id) { return id >= 1 && id <= 6 ? FISH_MODELS[id - 1] : std::string(); }

// ---------------------------------------------------------------------------------------------

CMiniGameCell::CMiniGameCell(const Quenlor::CVector3& position, int column, int row, CStateChangeCallback* listener)
    : m_position(position), m_listener(listener) {
  m_background = new CSprite("mg_cell_bg.dds", WHITE, false, false);
  m_cover = new CSprite("field-mini-game.dds", WHITE, false, true);
  // The cover texture is cut into eighths: column c covers u from c/8 to (c+1)/8, and row r covers
  // v from (r+1)/8 down to r/8.
  const float piece = 0.125f;
  const float rect[4] = {static_cast<float>(column) * piece, static_cast<float>(column + 1) * piece,
                         static_cast<float>(row + 1) * piece, static_cast<float>(row) * piece};
  const int size[2] = {64, 64};
  m_cover->buildQuad(WHITE, rect, size, false);
  m_highlight = new CSprite("mg_cell_active.dds", WHITE, false, false);
  for (CSprite* sprite : {m_background, m_cover, m_highlight}) sprite->setPosition(m_position);
}

CMiniGameCell::~CMiniGameCell() {
  delete m_background;
  delete m_cover;
  delete m_highlight;
  delete m_still;
  delete m_animation;
  delete m_clearEffect;
}

void CMiniGameCell::setKind(const CMiniGameKind& kind) {
  m_kind = kind;
  delete m_still;
  // Only the still picture is made here; the opening and closing animations are built from the
  // kind's names on each state change.
  m_still = new CSprite(kind.still, WHITE, false, false);
  m_still->setPosition(m_position);
}

void CMiniGameCell::click() {
  // Only closed and open cells react: a closed cell opens with a sound, and an open one closes.
  if (m_state == CLOSED) {
    CGameServices::getSingleton().playSound("select_minigame.ogg", false, 1.0f);
    setState(OPENING);
  } else if (m_state == OPEN) {
    close();
  }
}

void CMiniGameCell::close() {
  if (m_state != OPEN) return;
  CGameServices::getSingleton().playSound("noselect_minigame.ogg", false, 1.0f);
  setState(CLOSING);
}

void CMiniGameCell::clear(bool withFish) {
  // The listener sees CLEARED first and frees this cell's pick slot. A plain clear scores 1, while
  // one freeing a fish spawns it at the cell and scores 5.
  setState(CLEARED);
  delete m_clearEffect;
  m_clearEffect = nullptr;
  int count = 1;
  if (withFish) {
    m_clearEffect = new CSpriteWrap("flare.ifl");
    for (CFish* fish :
         CFishManager::getSingleton().createFishes(getMiniGameFishModel(m_kind.id), 1, false, 0.3f, false)) {
      fish->SetPosition(m_position);
      if (fish->getChainRoot()) fish->getChainRoot()->SetPosition(m_position);
      if (fish->getToken()) fish->getToken()->UpdateForNewPosition(m_position);
    }
    CGameServices::getSingleton().playSound("free_fish.ogg", false, 1.0f);
    count = 5;
  } else {
    m_clearEffect = new CSpriteWrap("particle.ifl");
    CGameServices::getSingleton().playSound("clear_fish.ogg", false, 1.0f);
  }
  postScore(count);
}

// Unlike clear(), this notifies no listener and plays and scores nothing; setup uses it for a
// leftover unpaired cell.
void CMiniGameCell::markCleared() {
  delete m_animation;
  m_animation = nullptr;
  m_state = CLEARED;
}

void CMiniGameCell::setState(int state) {
  // Every change drops the running animation, and only OPENING and CLOSING get a new one. The
  // listener is called last, once the new state is complete.
  delete m_animation;
  m_animation = nullptr;
  m_state = state;
  if (state == OPENING)
    m_animation = new CSimpleAnimation(m_kind.opening);
  else if (state == CLOSING)
    m_animation = new CSimpleAnimation(m_kind.closing);
  if (m_listener) m_listener->onStateChanged(this);
}

void CMiniGameCell::update() {
  if (m_animation) {
    m_animation->update();
    // A finished opening becomes OPEN, and a finished closing becomes CLOSED.
    if (m_animation->isFinished()) {
      // The listener may change the state again; nothing of the old animation is touched after.
      if (m_state == OPENING)
        setState(OPEN);
      else if (m_state == CLOSING)
        setState(CLOSED);
    }
  }
  if (m_clearEffect) {
    m_clearEffect->update();
    if (m_clearEffect->isFinished()) {
      delete m_clearEffect;
      m_clearEffect = nullptr;
    }
  }
}

void CMiniGameCell::render(float alpha) {
  // Here the fade alpha is applied to the background only.
  m_background->setAlpha(alpha);
  m_background->draw();
  switch (m_state) {
    case CLOSED:
      m_cover->draw();
      if (m_hovered) m_highlight->draw();
      break;
    case OPENING:
    case CLOSING:
      if (m_animation) m_animation->render(m_position);
      break;
    case OPEN:
      if (m_still) m_still->draw();
      break;
    case CLEARED:
      if (m_clearEffect) m_clearEffect->render(m_position);
      break;
    default: break;
  }
}

bool CMiniGameCell::hitTest(const Quenlor::CVector3& point) const {
  // The hit box is a square with strict bounds, so a point exactly on a cell edge hits no cell.
  return std::fabs(point.x - m_position.x) < HALF_CELL && std::fabs(point.y - m_position.y) < HALF_CELL;
}

// ---------------------------------------------------------------------------------------------

CMiniGame::CMiniGame() {
  m_background = new CSprite("mg_background.jpg", WHITE, false, false);
  m_fadeOut.initValueRecord(0.0f, 1.0f, 1.0f);
}

CMiniGame::~CMiniGame() {
  clearGrid();
  delete m_background;
}

void CMiniGame::clearGrid() {
  for (CMiniGameCell* cell : m_cells) delete cell;
  m_cells.clear();
  for (CSprite* piece : m_frame) delete piece;
  m_frame.clear();
  // Without this reset, the hover and pick pointers would refer to deleted cells.
  m_hovered = m_firstPick = m_secondPick = nullptr;
}

Quenlor::CVector3 CMiniGame::cellCentre(int column, int row) const {
  const float size = CMiniGameCell::SIZE;
  // With cell size S, 4 columns and 2 rows, column 0 row 0 sits at (x - 2S, y + S) and column 3
  // row 1 at (x + S, y); row 0 is the top row.
  return Quenlor::CVector3(size * static_cast<float>(column) + (m_position.x - size * static_cast<float>(m_columns) / 2.0f),
                           (size * static_cast<float>(m_rows) / 2.0f + m_position.y) - size * static_cast<float>(row),
                           m_position.z);
}

void CMiniGame::setup(const Quenlor::CVector3& position, int columns, int rows, int fish, const std::string&,
                      const std::string&) {
  clearGrid();
  m_columns = columns;
  m_rows = rows;
  m_position = position;

  std::string text;
  // With no cells, the pairing and the frame below are skipped.
  if (columns <= 0 || rows <= 0) {
    logError(Quenlor::FormatString(text, "Mini-game grid of %d x %d cells: none are made", columns, rows));
  } else {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) m_cells.push_back(new CMiniGameCell(cellCentre(c, r), c, r, this));
  }

  // Two random cells are taken out at a time. For example, 3 x 4 = 12 cells make 6 pairs.
  std::list<CMiniGameCell*> unpaired(m_cells);
  bool first = true;
  while (unpaired.size() >= 2) {
    CMiniGameCell* a = pickRandomEntry(unpaired);
    unpaired.remove(a);
    CMiniGameCell* b = pickRandomEntry(unpaired);
    unpaired.remove(b);
    // Plain kinds may repeat across pairs. compare() matches by id, so any two cells of one kind
    // make a match.
    const CMiniGameKind kind = first ? m_kinds.find(fish) : pickRandomEntry(m_kinds.plain);
    first = false;
    a->setKind(kind);
    b->setKind(kind);
  }
  if (!unpaired.empty()) {
    // A cell without a partner could never be cleared, and the game would never end.
    logError(Quenlor::FormatString(text, "Mini-game grid of %d x %d cells has an odd count: one cell starts cleared",
                                   columns, rows));
    // An odd cell starts cleared, since it could never be matched.
    unpaired.front()->markCleared();
  }

  if (!m_cells.empty()) buildFrame();
  CFishManager::getSingleton().removeAll();
  m_fadeOut.initValueRecord(0.0f, 1.0f, 1.0f);
}

void CMiniGame::addFramePiece(const char* file, int column, int row, float dx, float dy, int anchor) {
  CSprite* piece = new CSprite(file, WHITE, false, false);
  const Quenlor::CVector3 centre = cellCentre(column, row);
  piece->setPosition(Quenlor::CVector3(centre.x + dx, centre.y + dy, centre.z));
  piece->setAnchor(anchor);
  m_frame.push_back(piece);
}

// Each column gets a top piece over row 0 and a bottom piece under the last row. Each row then
// gets left and right pieces, and with a single row only the top corners are added.
void CMiniGame::buildFrame() {
  const float h = HALF_CELL;
  for (int c = 0; c < m_columns; ++c) {
    addFramePiece("mg_cell_v_edge.dds", c, 0, 0.0f, h, 5);
    addFramePiece("mg_cell_bv_edge.dds", c, m_rows - 1, 0.0f, -h, 6);
  }
  for (int r = 0; r < m_rows; ++r) {
    if (r == 0) {
      addFramePiece("mg_left_top_edge.dds", 0, r, -h, -h, 3);
      addFramePiece("mg_right_top_edge.dds", m_columns - 1, r, h, -h, 2);
    } else if (r == m_rows - 1) {
      addFramePiece("mg_left_bottom_edge.dds", 0, r, -h, h, 1);
      addFramePiece("mg_right_bottom_edge.dds", m_columns - 1, r, h, h, 0);
    } else {
      addFramePiece("mg_left_edge.dds", 0, r, -h, 0.0f, 7);
      addFramePiece("mg_right_edge.dds", m_columns - 1, r, h, 0.0f, 8);
    }
  }
}

void CMiniGame::start() {
  CFishManager& fish = CFishManager::getSingleton();
  fish.removeAll();
  // The fish freed so far are recreated, for example when a mini-game is resumed.
  for (const std::string& model : m_freedFish) fish.createFishes(model, 1, false, 1.0f, false);
}

CMiniGameCell* CMiniGame::hitTest(const Quenlor::CVector3& point) const {
  for (CMiniGameCell* cell : m_cells)
    if (cell->hitTest(point)) return cell;
  return nullptr;
}

void CMiniGame::onClick(const Quenlor::CVector3& point) {
  CMiniGameCell* cell = hitTest(point);
  // A click is taken only on a closed or open cell while fewer than two picks are held. After
  // every click, a finished grid posts GE_FISH_FREED.
  if (cell && (cell->getState() == CMiniGameCell::CLOSED || cell->getState() == CMiniGameCell::OPEN) &&
      (!m_firstPick || !m_secondPick))
    cell->click();
  if (isFinished()) CGameServices::getSingleton().postEvent(GE_FISH_FREED);
}

void CMiniGame::onHover(const Quenlor::CVector3& point) {
  if (m_hovered) m_hovered->setHovered(false);
  m_hovered = hitTest(point);
  if (m_hovered) m_hovered->setHovered(true);
}

bool CMiniGame::isFinished() const {
  for (const CMiniGameCell* cell : m_cells)
    if (cell->getState() != CMiniGameCell::CLEARED) return false;
  return true;
}

void CMiniGame::onStateChanged(CMiniGameCell* cell) {
  switch (cell->getState()) {
    case CMiniGameCell::OPENING:
      // The opening cell takes the first free pick slot.
      if (cell == m_firstPick)
        cell->close();
      else if (!m_firstPick)
        m_firstPick = cell;
      else if (!m_secondPick)
        m_secondPick = cell;
      break;
    case CMiniGameCell::OPEN:
      // The comparison waits until both picks have finished opening, so it is triggered by the
      // second OPEN transition.
      if (m_firstPick && m_secondPick && m_firstPick->getState() == CMiniGameCell::OPEN &&
          m_secondPick->getState() == CMiniGameCell::OPEN)
        compare();
      break;
    case CMiniGameCell::CLOSING:
    case CMiniGameCell::CLEARED:
      // Closing or clearing frees the cell's pick slot, so new picks can be made.
      if (cell == m_firstPick)
        m_firstPick = nullptr;
      else if (cell == m_secondPick)
        m_secondPick = nullptr;
      break;
    default: break;
  }
}

void CMiniGame::compare() {
  // Closing or clearing frees the pick slots, so work on copies.
  CMiniGameCell* first = m_firstPick;
  CMiniGameCell* second = m_secondPick;
  if (first->getKind().id != second->getKind().id) {
    first->close();
    second->close();
    return;
  }
  // A plain pair clears both cells for 1 point each.
  if (!first->getKind().fish) {
    first->clear(false);
    second->clear(false);
    return;
  }
  // One of the pair, chosen at random, frees the fish and scores 5. Its model is kept for start(),
  // and in the mini-game state the posted event starts the panel's slide motions.
  const bool firstFrees = Quenlor::Random() % 2 == 1;
  CMiniGameCell* freeing = firstFrees ? first : second;
  CMiniGameCell* other = firstFrees ? second : first;
  freeing->clear(true);
  other->clear(false);
  m_freedFish.push_back(getMiniGameFishModel(freeing->getKind().id));
  CGameServices::getSingleton().postEvent(GE_FISH_FREED);
}

void CMiniGame::update() {
  for (CMiniGameCell* cell : m_cells) cell->update();

  // The steering handler moves the fish; one that has swum far off the grid goes (at most one a
  // frame), through the manager so the handler lets go of it too.
  CFishManager& manager = CFishManager::getSingleton();
  CFish* far = nullptr;
  for (const std::list<CFish*>* group : {&manager.getBackgroundFish(), &manager.getForegroundFish()}) {
    for (CFish* fish : *group) {
      if (std::fabs(fish->GetPosition().x - m_position.x) > FISH_LIMIT) {
        far = fish;
        break;
      }
    }
    if (far) break;
  }
  if (far) manager.removeFish(far);

  // Once all cells are cleared, the fade runs on frame time, and its end posts GE_FISH_FREED.
  if (isFinished() && m_fadeOut.isRunning()) {
    m_fadeOut.update(static_cast<float>(Quenlor::CTimer::Instance().GetElapsedSeconds()));
    if (!m_fadeOut.isRunning()) CGameServices::getSingleton().postEvent(GE_FISH_FREED);
  }
}

void CMiniGame::renderBackground() { m_background->draw(); }

void CMiniGame::render() {
  CFishManager& manager = CFishManager::getSingleton();
  // Fish processing comes before the cells and frame are drawn, and the fog pass comes after them.
  manager.processFish();
  const float alpha = m_fadeOut.getValue();
  for (CMiniGameCell* cell : m_cells) cell->render(alpha);
  for (CSprite* piece : m_frame) {
    piece->setAlpha(alpha);
    piece->draw();
  }
  manager.processFishInFog();
}
