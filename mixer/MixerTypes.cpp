/*
 * Maps the platform's numeric codes to the model's enumerations and says which kinds of value each
 * control type carries. The scan uses LineTypeOf and ControlTypeOf to filter lines and controls,
 * and the constructors store the results. Later DetailsKindsOf decides from the stored type
 * whether a value transfer is allowed. The tables here are indexed by enumeration member, so their
 * order must follow the enumerations exactly.
 */
#include "mixer/MixerTypes.h"

#include "mixer/MixerDriver.h"

#include <iterator>

// Several names occur twice because source types come first and destination types after ltUnknown:
// index 2 and index 14 are both Line.
const char* const LineTypeNames[dtVoiceIn + 1] = {
    "Undefined", "Digital", "Line",      "Microphone", "Synthesizer", "CompactDisk", "Telephone",
    "PcSpeaker", "WaveOut", "Auxiliary", "Analog",     "Unknown",     "Undefined",   "Digital",
    "Line",      "Monitor", "Speakers",  "Headphones", "Telephone",   "WaveIn",      "Voice",
};

const char* const ControlTypeNames[ctUnknown + 1] = {
    "Custom",      "Bass",           "Equalizer", "Fader",        "Treble",       "Volume",
    "Mixer",       "MultipleSelect", "Mux",       "SingleSelect", "BooleanMeter", "PeakMeter",
    "SignedMeter", "UnsignedMeter",  "Decibels",  "Percent",      "Signed",       "Unsigned",
    "Pan",         "QsoundPan",      "Slider",    "Boolean",      "Button",       "Loudness",
    "Mono",        "Mute",           "OnOff",     "StereoEnh",    "MicroTime",    "MilliTime",
    "Unknow",
};

// Both code ranges run in member order, so an offset is enough. Code 4 gives 12 + 4 = 16,
// dtSpeakers; 0x1003 gives 0 + 3, ltMicrophone. Codes between or above the two ranges give
// ltUnknown.
TMixerLineType LineTypeOf(uint32_t ComponentType) {
  if (ComponentType <= MIXERLINE_COMPONENTTYPE_DST_VOICEIN)
    return static_cast<TMixerLineType>(dtUndefined + ComponentType);
  if (ComponentType >= MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED &&
      ComponentType <= MIXERLINE_COMPONENTTYPE_SRC_ANALOG)
    return static_cast<TMixerLineType>(ltUndefined +
                                       (ComponentType - MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED));
  return ltUnknown;
}

namespace {
// Platform code of every member before ctUnknown, in member order.
constexpr uint32_t ControlTypeCodes[ctUnknown] = {
    0x00000000, 0x50030002, 0x50030004, 0x50030000, 0x50030003, 0x50030001, 0x71010001, 0x71010000,
    0x70010001, 0x70010000, 0x10010000, 0x10020001, 0x10020000, 0x10030000, 0x30040000, 0x30050000,
    0x30020000, 0x30030000, 0x40020001, 0x40020002, 0x40020000, 0x20010000, 0x21010000, 0x20010004,
    0x20010003, 0x20010002, 0x20010001, 0x20010005, 0x60030000, 0x61030000,
};
}  // namespace

// The position of the code in the table is the member: 0x20010002 stands at index 25, ctMute. A
// code missing from the table, such as MIXERCONTROL_CONTROLTYPE_BASS_BOOST, becomes ctUnknown.
TMixerControlType ControlTypeOf(uint32_t ControlType) {
  for (size_t I = 0; I < std::size(ControlTypeCodes); ++I)
    if (ControlTypeCodes[I] == ControlType) return static_cast<TMixerControlType>(I);
  return ctUnknown;
}

// Platform bits other than these three are dropped. For example 0x80000001 gives cfDisabled and
// cfUniform, stored as 1 + 4 = 5.
TMixerCtrlFlags CtrlFlagsOf(uint32_t fdwControl) {
  TMixerCtrlFlags R;
  if (fdwControl & MIXERCONTROL_CONTROLF_DISABLED) R.Include(cfDisabled);
  if (fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE) R.Include(cfMultiple);
  if (fdwControl & MIXERCONTROL_CONTROLF_UNIFORM) R.Include(cfUniform);
  return R;
}

// Transfer refuses a kind that is not in this set. Types with two kinds carry item names beside
// their values.
TMixerDetailsKinds DetailsKindsOf(TMixerControlType ControlType) {
  switch (ControlType) {
    case ctBass:
    case ctFader:
    case ctTreble:
    case ctVolume:
    case ctUnsignedMeter:
    case ctPercent:
    case ctUnsigned:
    case ctMicroTime:
    case ctMilliTime:
      return {dkUnsigned};
    case ctEqualizer:
      return {dkUnsigned, dkListText};
    case ctPeakMeter:
    case ctSignedMeter:
    case ctDecibels:
    case ctSigned:
    case ctPan:
    case ctQsoundPan:
    case ctSlider:
      return {dkSigned};
    case ctBooleanMeter:
    case ctBoolean:
    case ctButton:
    case ctLoudness:
    case ctMono:
    case ctMute:
    case ctOnOff:
    case ctStereoEnh:
      return {dkBoolean};
    case ctMixer:
    case ctMultipleSelect:
    case ctMux:
    case ctSingleSelect:
      return {dkBoolean, dkListText};
    // Only ctCustom and ctUnknown get here; the empty set means that none of their values can be
    // read or written.
    default:
      return {};
  }
}
