/*
 * Defines the vocabulary of the mixer model: line types, control types, flags, options and value
 * kinds, with a small set type to combine them. The scan tests its Target sets with Contains, and
 * constructors test Options the same way to decide what to copy. The numeric order of the members
 * matters, since the conversion code computes members from offsets and table positions.
 */
#pragma once
// Enumerations of the mixer model, their sets (member n is bit n of the
// stored value) and their mapping from the platform's codes.
#include <cstdint>
#include <initializer_list>

// A set of enumeration members stored in the bits of S.
template <class E, class S>
class TEnumSet {
 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> Members) {
    for (E M : Members) FBits |= Bit(M);
  }
  // Bits is taken as it is, with no check that each bit belongs to a member.
  static constexpr TEnumSet FromBits(S Bits) {
    TEnumSet R;
    R.FBits = Bits;
    return R;
  }
  constexpr S Bits() const { return FBits; }
  constexpr bool Contains(E M) const { return (FBits & Bit(M)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TEnumSet& Include(E M) {
    FBits |= Bit(M);
    return *this;
  }
  constexpr TEnumSet& Exclude(E M) {
    // The complement is computed as an int when S is narrower than int, so it is cast back to S.
    FBits &= static_cast<S>(~Bit(M));
    return *this;
  }
  // Union of both sets: a member found in either is in the result.
  friend constexpr TEnumSet operator+(TEnumSet A, TEnumSet B) {
    return FromBits(A.FBits | B.FBits);
  }
  friend constexpr bool operator==(TEnumSet A, TEnumSet B) = default;

 private:
  // A member's number must be below the width of S. The highest control type, ctUnknown, is 30 and
  // so still fits 32 bits.
  static constexpr S Bit(E M) { return static_cast<S>(S(1) << static_cast<unsigned>(M)); }
  S FBits = 0;
};

// Members up to ltAnalog follow the platform's source codes and those from dtUndefined its
// destination codes, without gaps. LineTypeOf adds offsets to these two starts, so a member
// inserted inside a run shifts the mapping.
enum TMixerLineType : uint8_t {
  ltUndefined,
  ltDigital,
  ltLine,
  ltMicrophone,
  ltSynthesizer,
  ltCompactDisk,
  ltTelephone,
  ltPcSpeaker,
  ltWaveOut,
  ltAuxiliary,
  ltAnalog,
  ltUnknown,
  dtUndefined,
  dtDigital,
  dtLine,
  dtMonitor,
  dtSpeakers,
  dtHeadphones,
  dtTelephone,
  dtWaveIn,
  dtVoiceIn,
};
using TMixerLineTypes = TEnumSet<TMixerLineType, uint32_t>;

// A new member needs an entry at the same place in both ControlTypeCodes and ControlTypeNames.
// ctUnknown must stay last, because it sizes both tables.
enum TMixerControlType : uint8_t {
  ctCustom,
  ctBass,
  ctEqualizer,
  ctFader,
  ctTreble,
  ctVolume,
  ctMixer,
  ctMultipleSelect,
  ctMux,
  ctSingleSelect,
  ctBooleanMeter,
  ctPeakMeter,
  ctSignedMeter,
  ctUnsignedMeter,
  ctDecibels,
  ctPercent,
  ctSigned,
  ctUnsigned,
  ctPan,
  ctQsoundPan,
  ctSlider,
  ctBoolean,
  ctButton,
  ctLoudness,
  ctMono,
  ctMute,
  ctOnOff,
  ctStereoEnh,
  ctMicroTime,
  ctMilliTime,
  ctUnknown,
};
using TMixerControlTypes = TEnumSet<TMixerControlType, uint32_t>;

enum TMixerCtrlFlag : uint8_t { cfDisabled, cfMultiple, cfUniform };
using TMixerCtrlFlags = TEnumSet<TMixerCtrlFlag, uint8_t>;

// Nine members need more than 8 bits: moNoBalanceAutoUpdate is bit 8, value 256, hence the 16-bit
// set below.
enum TMixerOption : uint8_t {
  moNoDeviceName,
  moNoLineName,
  moNoLineShortName,
  moNoControlName,
  moNoControlShortName,
  moNoTargetName,
  moNoControlBounds,
  moNoControlMetrics,
  moNoBalanceAutoUpdate,
};
using TMixerOptions = TEnumSet<TMixerOption, uint16_t>;

enum TMixerDetailsKind : uint8_t { dkSigned, dkUnsigned, dkBoolean, dkListText };
using TMixerDetailsKinds = TEnumSet<TMixerDetailsKind, uint8_t>;

TMixerLineType LineTypeOf(uint32_t ComponentType);
TMixerControlType ControlTypeOf(uint32_t ControlType);
TMixerCtrlFlags CtrlFlagsOf(uint32_t fdwControl);
TMixerDetailsKinds DetailsKindsOf(TMixerControlType ControlType);

// Display names, indexed by member.
extern const char* const LineTypeNames[dtVoiceIn + 1];
extern const char* const ControlTypeNames[ctUnknown + 1];
