#pragma once
// The program's two sound tables (the game effects and the interface sounds)
// outlive every test, and they keep voices on the device they played on. A
// test that installs a recording device for them calls ResetSoundTables before
// that device goes, so the next test starts with empty tables again.

void ResetSoundTables();
