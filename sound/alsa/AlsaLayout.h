#pragma once
// Which ALSA simple elements become which mixer lines and controls. Pure:
// works on the elements' names and capabilities, so it is tested alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TAlsaElemCaps {
  std::string Name;
  bool PlaybackVolume = false;
  bool PlaybackSwitch = false;
  bool CaptureVolume = false;
  bool CaptureSwitch = false;
};

struct TAlsaControlPlan {
  size_t Elem;           // index into the element list
  uint32_t ControlType;  // MIXERCONTROL_CONTROLTYPE_*
  bool Capture;          // the capture side of the element
};

struct TAlsaLinePlan {
  size_t Elem;
  uint32_t ComponentType;  // MIXERLINE_COMPONENTTYPE_*
  bool Capture;
  std::vector<TAlsaControlPlan> Controls;
  std::vector<TAlsaLinePlan> Sources;  // destinations only
};

// The destination lines, in destination index order: speakers, headphones,
// wave-in, each present only when an element stands for it.
std::vector<TAlsaLinePlan> PlanAlsaLines(const std::vector<TAlsaElemCaps>& Elems);
