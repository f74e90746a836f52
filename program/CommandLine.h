#pragma once
#include <QString>

#include <optional>

struct TCommandLine {
  // The program ends at once with this status (help, version, a wrong
  // argument).
  std::optional<int> ExitStatus;
  // Hidden mode reads the input devices (Wayland), or replays a recording of
  // them when InputRecording is set.
  bool ReadInputDevices = false;
  QString InputRecording;
};

// The command line, read before the single-instance lock and before any
// connection to a display, so that --help and --version answer anywhere,
// also while another copy runs.
TCommandLine HandleCommandLine(int argc, char** argv);
