#pragma once
#include <string>
#include <vector>

// A press of "Translate" on these lines with and without a listening screen
// reader, in a process of its own (see screen_reader.h); prints its figures,
// returns the exit code.
int PressWithScreenReader(int argc, char** argv, const std::vector<std::string>& lines);
// The same presses with Orca itself listening, run under run-with-orca.
int PressWithOrca(int argc, char** argv, const std::vector<std::string>& lines);
