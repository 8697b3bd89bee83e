#pragma once
// The 128 General MIDI instrument names, as the instrument choosers show them.

#include <QString>

// "n - Name" for program 0..127, n being the program + 1 ("1 - Piano 1" .. "128 - Gun Shot");
// empty for any other program.
QString GMInstrumentName(int aProgram);
