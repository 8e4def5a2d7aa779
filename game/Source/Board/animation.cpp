/*
 * Keeps the static table of animation entries per item type and state, checks it against what the
 * board needs, and plays it per item. addAniData fills the table at start-up and preloads
 * textures; checkAniData and checkKinds throw at the first gap. CItemAnimator::setState looks a
 * list up through getAniData and makes one CAnimationEntry per entry, with an owned path for
 * movement states; update advances its clock, any delay and the paths, and reports ended names to
 * the listener; render draws each active element at the position plus its path's offset. Ended
 * elements stay in the list, inactive, until cleared or replaced.
 */
#include "animation.h"

#include <cmath>

#include "Services/animation_callback.h"
#include "Sprites/paths.h"
#include "Sprites/sprite.h"
#include "Sprites/spritevb.h"
#include "platform/image.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_random.h"
#include "quenlor_resource.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_string.h"
#include "quenlor_timer.h"
#include "type.h"

namespace {

// A ".map" file is a sheet drawn through CSpriteVBArray; any other file gets its own CSprite.
bool isSheet(const std::string& file) {
  std::string ext;
  Quenlor::GetFileExt(ext, file.c_str());
  return ext == ".map";
}

// The timer's frame time is in milliseconds, as update also reads it; this gives seconds.
float frameSeconds() { return static_cast<float>(Quenlor::CTimer::Instance().GetElapsed() / 1000.0); }

// A repeat count by which a duration may be divided: some passes, but not endless.
bool dividesDuration(int32_t repeats) { return repeats > 0 && repeats < ANIDATA_ENDLESS_REPEATS; }

// Frame int((n - 1) x elapsed / duration) mod n of a sheet; frame 0 when that is no number.
unsigned sheetFrame(unsigned frames, float elapsed, float duration) {
  // Example: 10 frames, 2.5 s elapsed, 1 s duration gives trunc(9 x 2.5) = 22, so frame 2. Callers
  // pass frames > 0; render returns first at 0 frames.
  const double f = std::trunc(static_cast<double>(frames - 1) * elapsed / duration);
  // The negated test also catches NaN (0 / 0 when duration and elapsed are 0) and negatives; the
  // upper bound keeps the cast defined.
  if (!(f >= 0.0 && f < 4.0e18)) return 0;
  return static_cast<unsigned>(static_cast<unsigned long long>(f) % frames);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The store

CAnimationManager::Store::~Store() {
  // The store owns the preload sprites; clear empties the vector after deleting them, so they are
  // not deleted twice.
  for (CSprite* sprite : preload) delete sprite;
}

void CAnimationManager::addAniData(int32_t type, int32_t state, const ANIDATA& data) {
  std::string line;
  Quenlor::LogWrite(Quenlor::LOG_INFO,
                    Quenlor::FormatString(line, "add ANIDATA [%d][%d][%s][%s][%d][%d][%d][%d]", type, state,
                                          data.name.c_str(), data.file.c_str(), data.colorType, data.repeatCount,
                                          data.endsAfterRepeats ? 1 : 0, data.blocking ? 1 : 0));
  // Loads the texture in the loading phase; the sprite lives as long as the table.
  if (!isSheet(data.file)) s_Store.preload.push_back(new CSprite(data.file, 0xFFFFFFFFu, false, false));
  // operator[] creates the type and state maps on first use, so any type added here is one
  // checkAniData will check.
  std::vector<ANIDATA>& list = s_Store.data[type][state];
  // Only "falling" is refused twice, and only within this type and state's list; other names may
  // repeat.
  if (data.name == "falling") {
    for (const ANIDATA& existing : list) {
      if (existing.name == "falling")
        QUENLOR_EXCEPT_AT(0,
                          "type " + CItemTypeRegistry::getTypeName(type) +
                              " already contains animation named \"falling\"",
                          "CAnimationManager::addAniData()", "Source/Game/animation", 479);
    }
  }
  list.push_back(data);
}

void CAnimationManager::checkAniData() {
  for (const auto& type : s_Store.data) {
    const std::string name = CItemTypeRegistry::getTypeName(type.first);
    // A type with entries in other states but no eFalling list fails here.
    auto falling = type.second.find(eFalling);
    if (falling == type.second.end())
      QUENLOR_EXCEPT_AT(0, "type " + name + " does't contains eFalling animation",
                        "CAnimationManager::checkAniData()", "Source/Game/animation", 496);
    bool found = false;
    for (const ANIDATA& data : falling->second) found = found || data.name == "falling";
    if (!found)
      QUENLOR_EXCEPT_AT(0, "type " + name + " does't contains animation named \"falling\"",
                        "CAnimationManager::checkAniData()", "Source/Game/animation", 503);
  }
}

namespace {

const char* stateName(int32_t state) {
  static const char* const names[] = {"eCursor",  "eNormal",  "eMoving",   "eAppearing", "eClick1",    "eClick2",
                                      "eClick3",  "eMatching", "eDeleting", "eDeleting2", "ePickUp",    "eShaking",
                                      "eGameOver", "eFalling", "eTrunkFall", "eTrunkOpen"};
  // The names follow the AnimationType values 0 to 15; any other value prints "?".
  return state >= 0 && state < 16 ? names[state] : "?";
}

// A state the board puts a kind in, and the entry whose end it waits for there (none: any entry,
// so the item is seen).
struct NeededState {
  int32_t state;
  const char* name;
};
// A null name accepts any entry in that state; a named one needs an entry of exactly that name.
const NeededState kEveryKind[] = {{eNormal, nullptr},          {eCursor, nullptr},       {eMoving, "move"},
                                  {eFalling, "falling"},       {eDeleting, "delete"},    {eDeleting2, "delete2"},
                                  {ePickUp, "delete_pickup"}};
const NeededState kChest[] = {{eTrunkFall, "trunk_fall"}, {eTrunkOpen, "trunk_open"}};

// Whether the file is there with something in it (the file system has no empty files).
bool readable(const std::string& file) {
  // A missing file is answered without reading; an exception while reading counts as unreadable.
  if (!Quenlor::CResourceManager::Instance().GetVFS().Contains(file)) return false;
  try {
    Quenlor::CResource resource(file);
    resource.Acquire();
    return resource.GetSize() > 0;
  } catch (const Quenlor::Exception&) {
    return false;
  }
}

// Empty when the picture is there and decodes, else why not: a cut one would leave the kind
// unseen, as a missing one would. The file is read once for both.
std::string pictureGap(const std::string& picture) {
  // Missing, unreadable and zero-size pictures share one message.
  if (!Quenlor::CResourceManager::Instance().GetVFS().Contains(picture)) return "is missing or empty";
  Quenlor::CResource resource(picture);
  try {
    resource.Acquire();
  } catch (const Quenlor::Exception&) {
    return "is missing or empty";
  }
  if (resource.GetSize() == 0) return "is missing or empty";
  std::string error;
  // The picture is decoded from the bytes just read, and the decoder's error is appended.
  return plat::CheckImage(resource.GetData(), resource.GetSize(), error) ? std::string() : "does not decode: " + error;
}

// Empty when the file can be drawn from, else why not.
std::string fileGap(const std::string& file) {
  std::string ext;
  Quenlor::GetFileExt(ext, file.c_str());
  // A list's pictures are refused when it loads.
  if (ext == ".ifl") return readable(file) ? std::string() : "is missing or empty";
  if (!isSheet(file)) return pictureGap(file);
  if (!readable(file)) return "is missing or empty";
  Quenlor::CResource sheetFile(file);
  // readable has already read this file once; it is read again here for its data.
  sheetFile.Acquire();
  SPRITE_SHEET_DATA sheet;
  std::string error;
  if (!parseSpriteSheet(static_cast<const char*>(sheetFile.GetData()), sheetFile.GetSize(), sheet, error))
    return "is no sprite sheet: " + error;
  const std::string gap = pictureGap(sheet.texture);
  // E.g. "names the picture [x.png], which is missing or empty".
  return gap.empty() ? gap : "names the picture [" + sheet.texture + "], which " + gap;
}

}  // namespace

void CAnimationManager::checkKinds(const std::vector<int32_t>& kinds, const std::string& script) {
  // File -> its gap (empty when fine), shared by all kinds, so a file several kinds name is read
  // and decoded once.
  std::map<std::string, std::string> files;  // each file checked once
  for (int32_t kind : kinds) {
    const std::string kindName = CItemTypeRegistry::getTypeName(kind);
    // Throws when the state has no list, or no entry of the needed name.
    auto check = [&](const NeededState& need) {
      const std::vector<ANIDATA>* list = getAniData(kind, need.state);
      bool found = false;
      if (list)
        for (const ANIDATA& data : *list) found = found || !need.name || data.name == need.name;
      if (found) return;
      const std::string what =
          need.name ? std::string("no animation named \"") + need.name + "\"" : std::string("no animation");
      QUENLOR_EXCEPT(0,
                     script + ": item kind " + kindName + " has " + what + " in state " + stateName(need.state) +
                         "; the board cannot play it",
                     "CAnimationManager::checkKinds()");
    };
    for (const NeededState& need : kEveryKind) check(need);
    // Only the chest kind also needs its two chest states.
    if (kind == eTrunk)
      for (const NeededState& need : kChest) check(need);
    auto states = s_Store.data.find(kind);
    if (states == s_Store.data.end()) continue;  // no entries: no files to check
    for (const auto& state : states->second)
      for (const ANIDATA& data : state.second) {
        auto known = files.find(data.file);
        // The first sight of a file computes its gap; later sights reuse it.
        if (known == files.end()) known = files.emplace(data.file, fileGap(data.file)).first;
        if (!known->second.empty())
          QUENLOR_EXCEPT(0,
                         script + ": item kind " + kindName + " in state " + stateName(state.first) + " names [" +
                             data.file + "], which " + known->second,
                         "CAnimationManager::checkKinds()");
      }
  }
}

// Finds without inserting, unlike addAniData's operator[]; the pointer stays valid until clear
// empties the map.
const std::vector<ANIDATA>* CAnimationManager::getAniData(int32_t type, int32_t state) {
  auto states = s_Store.data.find(type);
  if (states == s_Store.data.end()) return nullptr;
  auto list = states->second.find(state);
  return list == states->second.end() ? nullptr : &list->second;
}

void CAnimationManager::clear() {
  for (CSprite* sprite : s_Store.preload) delete sprite;
  s_Store.preload.clear();
  s_Store.data.clear();
}

// ---------------------------------------------------------------------------------------------
// One entry

CAnimationEntry::CAnimationEntry(const ANIDATA& data, int32_t itemType, float angle, float duration)
    : m_Data(data), m_fDuration(duration), m_fAngle(angle) {
  // Colour types 1 to 3 pick colour[0] to colour[2] of the type; any other keeps white.
  if (data.colorType >= eUseColor1 && data.colorType <= eUseColor3)
    m_dwColour = CItemTypeRegistry::getSingleton().getTypeColorInfo(itemType).colour[data.colorType - 1];
  if (isSheet(data.file)) {
    CSpriteVBArray& sheets = CSpriteVBArray::getSingleton();
    sheets.add(data.file);
    // A state without duration takes the sheet's own; e.g. a 2 s sheet with 4 repeats then plays
    // 0.5 s per pass.
    if (m_fDuration == 0.0f) m_fDuration = sheets.get(data.file)->getDuration();
    if (dividesDuration(data.repeatCount)) m_fDuration /= static_cast<float>(data.repeatCount);
  } else {
    m_pSprite = new CSprite(data.file, m_dwColour, false, false);
    // fitDuration stretches the list only when the state has a duration, per pass as for a sheet.
    if (data.fitDuration && m_fDuration > 0.0f)
      m_pSprite->setAnimationDuration(dividesDuration(data.repeatCount)
                                          ? m_fDuration / static_cast<float>(data.repeatCount)
                                          : m_fDuration);
    m_pSprite->setAngle(angle);
  }
}

// Only the entry's own sprite is deleted; sheets stay in the registry.
CAnimationEntry::~CAnimationEntry() { delete m_pSprite; }

bool CAnimationEntry::isPlaying() const {
  if (!m_Data.endsAfterRepeats || m_Data.repeatCount >= ANIDATA_ENDLESS_REPEATS) return true;
  // No pass to play, or a pass of no length (an empty texture): the entry is over at once
  // instead of dividing by zero.
  if (m_Data.repeatCount <= 0) return false;
  // A sprite keeps its own animation time; a sheet uses the elapsed time render keeps.
  const float time = m_pSprite ? m_pSprite->getAnimationTime() : m_fElapsed;
  const float length = m_pSprite ? m_pSprite->getAnimationLength() : m_fDuration;
  if (!(length > 0.0f)) return false;
  // Example: length 0.5 s, 3 repeats, time 1.45 s, frame 0.06 s gives 3.02, not below 3, so it has
  // ended one frame early.
  return (time + frameSeconds()) / length < static_cast<float>(m_Data.repeatCount);
}

void CAnimationEntry::render(const Quenlor::CVector3& position) {
  // The clock and last position move on even when nothing is drawn.
  m_fElapsed += frameSeconds();
  m_LastPosition = position;
  CSpriteVB* sheet = m_pSprite ? nullptr : CSpriteVBArray::getSingleton().get(m_Data.file);
  if (!m_pSprite && !sheet) return;
  const bool playing = isPlaying();
  if (m_pSprite) {
    if (playing) {
      m_pSprite->updateAndDrawAt(position);
    } else {
      // An ended sprite is pinned to its last frame and drawn without advancing.
      m_pSprite->setAnimationTime(m_pSprite->getAnimationLength());
      m_pSprite->drawAt(position);
    }
    return;
  }
  const unsigned frames = sheet->getFrameCount();
  if (frames == 0) return;
  // An ended sheet shows its last frame.
  const unsigned frame = playing ? sheetFrame(frames, m_fElapsed, m_fDuration) : frames - 1;
  sheet->addQuad(frame, position, m_fAngle, m_dwColour);
}

// ---------------------------------------------------------------------------------------------
// The controller

CItemAnimator::CItemAnimator() : m_fClock(static_cast<float>(Quenlor::rand01() * 20.0)) {}

// The animator owns every element's entry and path.
CItemAnimator::~CItemAnimator() { clear(); }

void CItemAnimator::init(int32_t type, IAnimationCallback* listener) {
  m_nType = type;
  m_pListener = listener;
  // m_bReady only tells isReady that init has run.
  m_bReady = true;
}

void CItemAnimator::setState(int32_t state, const Quenlor::CVector3& start, const Quenlor::CVector3& end,
                             float delayMs) {
  // Only the latest delayed change is kept; a later immediate call does not cancel it, and the
  // current elements play on until it applies.
  if (delayMs != 0.0f) {
    m_fDelay = delayMs;
    m_nPendingState = state;
    m_PendingStart = start;
    m_PendingEnd = end;
    return;
  }
  m_Start = start;
  m_End = end;
  // A deletion plays over whatever the item shows.
  if (state != eDeleting) clear();
  m_nState = state;
  startState(state);
}

void CItemAnimator::startState(int32_t state) {
  // eShaking has no list of its own; with no list at all the item keeps no new elements.
  const std::vector<ANIDATA>* list = CAnimationManager::getAniData(m_nType, state == eShaking ? eNormal : state);
  if (!list) return;
  for (const ANIDATA& data : *list) {
    // Earlier inactive elements of the same name go first, so replaced or ended ones do not pile
    // up; active ones of that name stay.
    for (auto it = m_Entries.begin(); it != m_Entries.end();) {
      if (!it->active && it->entry->getData().name == data.name) {
        deleteElement(*it);
        it = m_Entries.erase(it);
      } else {
        ++it;
      }
    }

    Element element;
    float duration = 0.0f;
    const float distance = (m_End - m_Start).Length();
    // A speed of 0 or less gives no duration rather than an infinite one.
    const float travel = m_fPathSpeed > 0.0f ? distance / m_fPathSpeed : 0.0f;
    switch (state) {
      case eMoving:
      case eGameOver:
        element.path = new CMovePointToPointPath(m_Start, m_End);
        duration = travel;
        break;
      case eShaking:
        element.path = new CShakingPath(m_Start, m_End);
        break;
      case eFalling:
        element.path = new CFallingPath(m_Start, m_End, m_bFallPause);
        duration = travel;
        break;
      case eTrunkFall:
        // The chest's fall is built without the pause flag.
        element.path = new CFallingPath(m_Start, m_End);
        duration = travel;
        break;
      default:
        break;
    }
    try {
      element.entry = new CAnimationEntry(data, m_nType, 0.0f, duration);
    } catch (...) {
      // The element is not in the list yet, so its path would be lost if the entry's constructor
      // threw.
      delete element.path;
      throw;
    }
    // Long loops go on at the item's own phase instead of restarting; anything shorter plays
    // from its first frame (an image list starts at a random phase, which cut a deletion's
    // burst short at random and left its cell empty and still before the fall began).
    if (data.repeatCount >= ANIDATA_PHASED_REPEATS) {
      // A cursor sprite and a sheet take the clock as the entry's elapsed time instead of the
      // sprite's.
      if (element.entry->getSprite() && state != eCursor)
        element.entry->getSprite()->setAnimationTime(m_fClock);
      else
        element.entry->setElapsed(m_fClock);
    } else if (element.entry->getSprite()) {
      // Shorter loops start at frame 0.
      element.entry->getSprite()->setAnimationTime(0.0f);
    }
    // The list now holds the entry and path pointers and deletes them in clear or deleteElement.
    m_Entries.push_back(element);

    const size_t colon = data.name.find(':');
    // A name "X:Y" deactivates the first element named Y and records X -> Y in m_Replacements.
    if (colon != std::string::npos) {
      const std::string replaced = data.name.substr(colon + 1);
      if (Element* old = findEntry(replaced)) old->active = false;
      if (Element* self = findEntry(data.name)) self->active = true;
      m_Replacements[data.name] = replaced;
    }
  }
}

void CItemAnimator::update(const Quenlor::CVector3& position) {
  const float frameMs = static_cast<float>(Quenlor::CTimer::Instance().GetElapsed());
  // The clock is in seconds while the delay counts down in milliseconds.
  m_fClock += frameMs / 1000.0f;
  if (m_fDelay != 0.0f) {
    m_fDelay -= frameMs;
    if (m_fDelay > 0.0f) return;
    m_fDelay = 0.0f;
    // Example: 100 ms in 16 ms frames applies on the 7th update (100 - 112 < 0); that update goes
    // on with the new elements.
    setState(m_nPendingState, m_PendingStart, m_PendingEnd, 0.0f);
  }

  bool lateDelete = false;
  for (const Element& element : m_Entries) {
    CSprite* sprite = element.entry->getSprite();
    // Any element, active or not, counts; only sprite entries have a current frame here.
    if (element.entry->getData().name == "delete" && sprite && sprite->getCurrentFrame() >= 10) {
      lateDelete = true;
      break;
    }
  }

  std::vector<std::string> ended;
  for (Element& element : m_Entries) {
    if (!element.active) continue;
    const std::string& name = element.entry->getData().name;
    // Once a "delete" sprite reaches frame 10, "normal" stops being drawn and is not reported as
    // ended.
    if (lateDelete && name == "normal") {
      element.active = false;
      continue;
    }
    if (element.path) {
      const bool moving = element.path->update(frameMs, m_fPathSpeed, position);
      // The chest's fall ends by its passes, after its path.
      if (!moving && name != "trunk_fall") {
        ended.push_back(name);
        element.active = false;
        continue;
      }
    }
    // An ended element stays in the list, inactive, and is no longer drawn.
    if (!element.entry->isPlaying()) {
      ended.push_back(name);
      element.active = false;
    }
  }

  // The listener may delete this animator's owner: from here on only locals are used.
  IAnimationCallback* listener = m_pListener;
  if (!listener) return;
  for (const std::string& name : ended) listener->onAnimationEvent(name);
}

void CItemAnimator::render(const Quenlor::CVector3& position) {
  for (Element& element : m_Entries) {
    if (!element.active) continue;
    Quenlor::CVector3 offset;
    if (element.path) element.path->getPosition(offset);
    element.entry->render(position + offset);
  }
}

bool CItemAnimator::isIdle() const {
  // A pending delayed change counts as busy.
  if (m_fDelay != 0.0f) return false;
  for (const Element& element : m_Entries)
    if (element.active && element.entry->getData().blocking) return false;
  return true;
}

CItemAnimator::Element* CItemAnimator::findEntry(const std::string& name) {
  for (Element& element : m_Entries)
    if (element.entry->getData().name == name) return &element;
  return nullptr;
}

bool CItemAnimator::isEntryPlaying(const std::string& name) const {
  for (const Element& element : m_Entries)
    if (element.active && element.entry->getData().name == name) return true;
  return false;
}

Quenlor::CVector3 CItemAnimator::getSpritePosition() const {
  // The first element may be inactive; its last draw position still counts.
  return m_Entries.empty() ? Quenlor::CVector3() : m_Entries.front().entry->getLastPosition();
}

void CItemAnimator::clear() {
  for (Element& element : m_Entries) deleteElement(element);
  m_Entries.clear();
}

void CItemAnimator::deleteElement(Element& element) {
  delete element.entry;
  delete element.path;
  // The pointers are nulled so the element can be deleted again harmlessly.
  element.entry = nullptr;
  element.path = nullptr;
}
