/*
 * Lists the sounds loaded at start-up and passes each entry, in table order, to the sound
 * manager's load with its name, streaming flag and instance count.
 */
#include "soundlists.h"

#include "soundmanager.h"

// The instance count is how many copies of an effect can sound at once: the seven combo sounds get
// 5, clear_fish and free_fish get 4, and select and Muz Winner get 2. Only the first three entries
// are streamed.
const SOUND_LIST_ENTRY STARTUP_EFFECTS[43] = {
    {"Muz Losser.ogg", true, 1},
    {"Muz Winner.ogg", true, 2},
    {"muz_WINS.ogg", true, 1},
    {"use_timestop.ogg", false, 1},
    {"use_shuffle.ogg", false, 1},
    {"use_cara.ogg", false, 1},
    {"use_mussel.ogg", false, 1},
    {"use_scat.ogg", false, 1},
    {"use_seaurchin.ogg", false, 1},
    {"use_turtle.ogg", false, 1},
    {"use_crab.ogg", false, 1},
    {"use_star.ogg", false, 1},
    {"heart.ogg", false, 1},
    {"use_heart.ogg", false, 1},
    {"powerup_take.ogg", false, 1},
    {"powerup_ready.ogg", false, 1},
    {"star.ogg", false, 1},
    {"crab.ogg", false, 1},
    {"tooltip.ogg", false, 1},
    {"bonus1.ogg", false, 1},
    {"bonus2.ogg", false, 1},
    {"bonus3.ogg", false, 1},
    {"bonus4.ogg", false, 1},
    {"change.ogg", false, 1},
    {"circuit.ogg", false, 1},
    {"column_down.ogg", false, 1},
    {"combo1.ogg", false, 5},
    {"combo2.ogg", false, 5},
    {"combo3.ogg", false, 5},
    {"combo4.ogg", false, 5},
    {"combo5.ogg", false, 5},
    {"combo6.ogg", false, 5},
    {"combo7.ogg", false, 5},
    {"delete_rows.ogg", false, 1},
    {"Click.ogg", false, 1},
    {"ocean_map.ogg", false, 1},
    {"select.ogg", false, 2},
    {"sklyanki.ogg", false, 1},
    {"clear_fish.ogg", false, 4},
    {"free_fish.ogg", false, 4},
    {"noselect_minigame.ogg", false, 1},
    {"select_minigame.ogg", false, 1},
    {"use_snowflake.ogg", false, 1},
};

// Every track is streamed with one instance, since playMusic starts one looping play per track.
const SOUND_LIST_ENTRY STARTUP_MUSIC[5] = {
    {"muz.ogg", true, 1},
    {"muz intro.ogg", true, 1},
    {"muz var 1.ogg", true, 1},
    {"muz var 2.ogg", true, 1},
    {"muz_minigame.ogg", true, 1},
};

void loadSoundList(CSoundManager& sounds, const SOUND_LIST_ENTRY* list, size_t count) {
  // A name loaded before still goes through load, which passes it on to loadFromMemory; that call
  // logs it and keeps the first group.
  for (size_t i = 0; i < count; ++i) sounds.load(list[i].name, list[i].streaming, list[i].instances);
}

void loadStartupEffects(CSoundManager& sounds) {
  // sizeof over the array gives its declared 43 entries.
  loadSoundList(sounds, STARTUP_EFFECTS, sizeof(STARTUP_EFFECTS) / sizeof(STARTUP_EFFECTS[0]));
}

void loadStartupMusic(CSoundManager& sounds) {
  loadSoundList(sounds, STARTUP_MUSIC, sizeof(STARTUP_MUSIC) / sizeof(STARTUP_MUSIC[0]));
}
