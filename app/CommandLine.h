#pragma once
#include <optional>

// The command line, read before the single-instance lock and before any
// connection to a display, so that --help and --version answer anywhere,
// also while another copy runs. Returns the exit status when the program
// should end at once (help, version, a wrong argument), nothing to run on.
std::optional<int> HandleCommandLine(int argc, char** argv);
