/*
 * Empties both global sound tables so the next test starts clean.
 */
#include "tests/support/sound_tables.h"

#include "games/global.h"
#include "screens/image_lists.h"

void ResetSoundTables() {
  g_global.m_sound.Clear();
  g_interfaceSound.Clear();
}
