// The sound manager singleton over a recording backend, with the music volume at 1.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Services/services.h"
#include "Services/soundmanager.h"
#include "ogg_tone.h"
#include "platform/audio/audio_fake.h"

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // fake keeps a raw pointer to the backend before ownership moves into the manager, and the
    // tests use it only while the manager still owns that backend; TearDown puts a silent backend
    // in its place.
    auto backend = std::make_unique<plat::CFakeSoundBackend>();
    fake = backend.get();
    sounds().setBackend(std::move(backend));
    // The service volumes are saved so that a test which changes them does not affect the tests
    // after it.
    savedMusic = CGameServices::getSingleton().musicVolume;
    savedEffects = CGameServices::getSingleton().effectsVolume;
    // With both volumes at 1, an instance's volume equals the volume asked for, e.g. a play at
    // 0.25 leaves 0.25 on the instance.
    CGameServices::getSingleton().musicVolume = 1.0f;
    CGameServices::getSingleton().effectsVolume = 1.0f;
  }
  void TearDown() override {
    sounds().setBackend(plat::CreateSilentSoundBackend());
    CGameServices::getSingleton().musicVolume = savedMusic;
    CGameServices::getSingleton().effectsVolume = savedEffects;
  }

  static CSoundManager& sounds() { return CSoundManager::getSingleton(); }

  // A short tone: real Ogg bytes.
  static const std::string& tone() {
    // The function-local static encodes the tone once; every later load reuses the same bytes.
    static const std::string bytes = soundgen::EncodeOggTone(soundgen::ToneSpec{440.0, 0.05});
    return bytes;
  }
  void load(const char* name, int instances, bool streaming = false) {
    sounds().loadFromMemory(name, tone().data(), tone().size(), streaming, instances);
  }
  // Indexes count the backend's instances in the order they were created, across all groups; at()
  // throws on an index past the end.
  plat::FakeSoundInstanceState& instance(size_t index) { return *fake->instances.at(index); }

  plat::CFakeSoundBackend* fake = nullptr;
  float savedMusic = 0.0f;
  float savedEffects = 0.0f;
};
