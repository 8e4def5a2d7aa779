/*
 * A stub chest effect: every member does nothing except start, which counts its calls.
 */
#include "trunkeffect.h"

void CTrunkEffect::prepare() {}

void CTrunkEffect::start(CGameCell* /*cell*/) { ++m_nStartCount; }

void CTrunkEffect::render() {}

bool CTrunkEffect::isPlaying() const { return false; }

void CTrunkEffect::onAnimationEvent(const std::string& /*name*/) {}
