#include "afterwin.h"

#include "animation.h"
#include "item.h"
#include "quenlor_random.h"
#include "quenlor_timer.h"

namespace {
const float DROP_INTERVAL = 0.05f;
}

void CAfterWinDialog::CItemsGenerator::CALLBACKITEM::onAnimationEvent(const std::string& name) {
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
  if (time > DROP_INTERVAL && remaining > 0) {
    time = 0.0f;
    auto* item = new CGameItem();
    const auto r1 = static_cast<float>(Quenlor::rand01());
    const auto r2 = static_cast<float>(Quenlor::rand01());
    const auto r3 = static_cast<float>(Quenlor::rand01());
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
    if (record->active) record->item->render(origin);
  }
}
