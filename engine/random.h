#pragma once
// The engine's one random generator: 0 to kRandMax like the classic C library
// generator the game logic was tuned for (glibc's rand() goes far higher, which
// would change every "rand() x (1/32767)" scaling). One sequence for the whole
// program; tests seed it to get a fixed sequence.

constexpr int kRandMax = 32767;

// Next number, 0 to kRandMax.
int Rand();
// Restarts the sequence; the sequence for a seed is the same on every machine.
void SeedRand(unsigned seed);
