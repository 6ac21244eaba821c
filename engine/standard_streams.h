#pragma once
// What the program writes on its standard output and error never harms it.

// Called first in main, before anything opens a file. Descriptors 0, 1 and 2
// that were closed (as some launchers start programs) are opened on /dev/null:
// else the next files opened, the lock file or the X connection, would take
// them, and a line for standard error would go into them. SIGPIPE is ignored:
// a line written to a pipe whose reader has gone fails with EPIPE instead of
// ending the game unsaved. Where /dev/null cannot be opened the gaps stay:
// there is nowhere to say so.
void MakeStandardStreamsSafe();
