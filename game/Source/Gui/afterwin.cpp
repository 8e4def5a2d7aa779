/*
 * Builds the after-win screen's pictures and five counters, then draws it frame by frame. show
 * zeroes the counters, loads their amounts and starts a new shower of items. render draws the
 * background, then steps the counters in order, stopping at the first one still rolling. It then
 * lifts the treasure by the rise and the last counter's value, and runs the generator between the
 * shared sprite sheets' reset and queue. Each falling item reports to its own record, which stops
 * drawing that item once its animation event arrives.
 */
#include "afterwin.h"

#include <algorithm>

#include "Board/animation.h"
#include "Board/item.h"
#include "Sprites/sprite.h"
#include "Sprites/spritevb.h"
#include "digitcounter.h"
#include "quenlor_random.h"
#include "quenlor_timer.h"

namespace {
const float DROP_INTERVAL = 0.05f;
const int SHOWER_ITEMS = 140;
// Screen y of the five counters from top to bottom, 31 units apart.
const float COUNTER_Y[5] = {206, 175, 144, 113, 82};

CSprite* makePicture(const char* name) { return new CSprite(name, 0xFFFFFFFFu, false, false); }
}  // namespace

// The dialog listens to its own shower, and its onAnimationEvent ignores the events.
CAfterWinDialog::CAfterWinDialog() : m_generator(this) {
  try {
    m_background = makePicture("after_win.jpg");
    m_panel = makePicture("sundyk-panel.dds");
    m_treasure = makePicture("skarb_001.dds");
    m_panel->setAnchor(2);
    m_panel->setPosition(Quenlor::CVector3(-370, -300, 0));
    for (int i = 0; i < 5; ++i)
      m_counters[i] =
          new CDigitCounter("numbers-chest.png", 7, Quenlor::CVector3(220, COUNTER_Y[i], 0), 0xFFFFFFFFu, 11);
  } catch (...) {
    // The counters start null and the sprites default to null, so release deletes only what was
    // already made before rethrowing.
    release();
    throw;
  }
}

CAfterWinDialog::~CAfterWinDialog() { release(); }

void CAfterWinDialog::release() {
  m_generator.clear();
  for (CDigitCounter* counter : m_counters) delete counter;
  delete m_background;
  delete m_panel;
  delete m_treasure;
  // Pointers are nulled so that a second release deletes nothing twice.
  for (CDigitCounter*& counter : m_counters) counter = nullptr;
  m_background = m_panel = m_treasure = nullptr;
}

void CAfterWinDialog::onAnimationEvent(const std::string&) {}

bool CAfterWinDialog::setRiseScale(int base, int divisor) {
  if (divisor == 0) return false;
  m_riseBase = base;
  m_riseDivisor = divisor;
  return true;
}

void CAfterWinDialog::show(int score, int first, int second, int third) {
  for (CDigitCounter* counter : m_counters) counter->reset();
  const int sum = first + second + third;
  // For example, score 100 with 20, 30 and 40 gives a sum of 90 and a last counter of 190.
  const int amounts[5] = {first, second, third, sum, score + sum};
  for (int i = 0; i < 5; ++i) m_counters[i]->addPending(amounts[i], amounts[i]);
  m_generator.start(SHOWER_ITEMS);
}

void CAfterWinDialog::render() {
  // The rise is held to 0..50, so it adds at most 120 units of lift.
  m_rise = std::clamp(m_rise, 0, 50);
  m_background->updateAndDraw();
  for (CDigitCounter* counter : m_counters) {
    counter->update(Quenlor::CVector3(), true);
    // A counter that added nothing shows its units' 0 beside its label, not a blank.
    const size_t units = static_cast<size_t>(counter->getDigitCount() - 1);
    if (counter->getValue() == 0 && !counter->isRolling())
      counter->getWheel(units)->getSprite()->drawAt(counter->getWheelPosition(units));
    // Stopping at the first rolling counter makes the counters roll one after another.
    if (counter->isRolling()) break;
  }
  const float total = static_cast<float>(m_counters[4]->getValue() - m_riseBase);
  // With base 0, divisor 10000, rise 20 and a total of 5000: -278 + 48 + 1.2 = -228.8.
  m_treasureY = -278.0f + 2.4f * static_cast<float>(m_rise) + 2.4f * total / static_cast<float>(m_riseDivisor);
  m_treasure->updateAndDrawAt(Quenlor::CVector3(-164, m_treasureY, 0));
  // The falling items draw through the shared sprite sheets, which only the board empties and
  // queues: no board runs on this screen, so the dialog does both.
  CSpriteVBArray& sheets = CSpriteVBArray::getSingleton();
  sheets.resetAll();
  m_generator.update();
  sheets.queueAll();
  m_panel->updateAndDraw();
}

void CAfterWinDialog::CItemsGenerator::CALLBACKITEM::onAnimationEvent(const std::string& name) {
  // Only the first event is passed on; the listener is cleared before the call, so an event raised
  // during it is not forwarded again.
  active = false;
  if (!listener) return;
  IAnimationCallback* target = listener;
  listener = nullptr;
  target->onAnimationEvent(name);
}

void CAfterWinDialog::CItemsGenerator::clear() {
  for (CALLBACKITEM* record : records) {
    delete record->item;
    delete record;
  }
  records.clear();
}

void CAfterWinDialog::CItemsGenerator::start(int count) {
  clear();
  remaining = count;
  time = 0.0f;
}

void CAfterWinDialog::CItemsGenerator::update() {
  const Quenlor::CVector3 origin;
  time += static_cast<float>(Quenlor::CTimer::Instance().GetElapsedSeconds());
  // At most one item drops per frame, and only after more than 0.05 s has built up; time restarts
  // at 0, so any excess is dropped.
  if (time > DROP_INTERVAL && remaining > 0) {
    time = 0.0f;
    auto* item = new CGameItem();
    const auto r1 = static_cast<float>(Quenlor::rand01());
    const auto r2 = static_cast<float>(Quenlor::rand01());
    const auto r3 = static_cast<float>(Quenlor::rand01());
    // Starts at x -330 to 8 and y 320 to 370, then falls straight down to y -237 at a speed of 300
    // to 350.
    const Quenlor::CVector3 start(r2 * 338.0f - 330.0f, r1 * 50.0f + 320.0f, 0.0f);
    const Quenlor::CVector3 end(start.x, -237.0f, 0.0f);
    item->setStateWithSpeed(eMoving, start, end, 0.0f, r3 * 50.0f + 300.0f);
    auto* record = new CALLBACKITEM(listener, item);
    item->setListener(record);
    item->update(origin);
    records.push_back(record);
    --remaining;
  }
  for (CALLBACKITEM* record : records) {
    if (!record->item) continue;
    record->item->update(origin);
    // An item whose event has arrived keeps updating but is no longer drawn; only clear frees it.
    if (record->active) record->item->render(origin);
  }
}
