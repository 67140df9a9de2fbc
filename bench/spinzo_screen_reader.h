#pragma once
class TForm8;
namespace ui {
class SpinzoSheet;
}

// Opens the game as a user does: the utilities page's launcher, then the
// Spinzo sheet, its reels shown and set to the fastest speed. Null, with a
// line on stderr, where any of it is missing.
ui::SpinzoSheet* OpenGameAtFastestSpeed(TForm8& form);

// Spinzo's reels with and without a listening screen reader, in a process of
// its own (see screen_reader.h); prints its figures, returns the exit code.
int ReelsWithScreenReader(int argc, char** argv);
// The same with Orca itself listening, run under run-with-orca (see
// orca_listener.h), and Orca's answer to a command key while the reels turn.
int ReelsWithOrca(int argc, char** argv);
