// The sounds the game loads at start-up: effects first, then the music tracks.
#pragma once
#include <cstddef>

class CSoundManager;

struct SOUND_LIST_ENTRY {
  const char* name;
  bool streaming;
  int instances;
};

// 43 effects ("ocean_map.ogg" among them, though it plays as music) and 5 tracks, in load order.
extern const SOUND_LIST_ENTRY STARTUP_EFFECTS[43];
extern const SOUND_LIST_ENTRY STARTUP_MUSIC[5];

void loadSoundList(CSoundManager& sounds, const SOUND_LIST_ENTRY* list, size_t count);
void loadStartupEffects(CSoundManager& sounds);
void loadStartupMusic(CSoundManager& sounds);
