#pragma once
// Spinzo's reels with and without a listening screen reader, in a process of
// its own (see screen_reader.h); prints its figures, returns the exit code.
int ReelsWithScreenReader(int argc, char** argv);
