#pragma once
// Named settings: the fixed values our file formats and screens depend on. Each
// is spelled here only; everything else refers to it by name.

// Cipher keys (8 characters each, see engine/cipher.h). They are part of the
// file formats: changing one makes every existing file of that kind unreadable.
inline constexpr char kResourceConfigKey[] = "58203917";  // "plnkgame.cfg"
inline constexpr char kSaveFileKey[] = "90817263";        // "plnkgame.dat"
inline constexpr char kClipPictureKey[] = "TileSeal";     // JPEG pictures inside clip files
