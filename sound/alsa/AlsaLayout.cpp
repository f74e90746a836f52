// Speakers: the first playback element of Master, Speaker, PCM, Headphone,
// Front, else the first playback element; a Headphone element of its own is
// a headphones destination; Capture (else the first capture element) is the
// wave-in destination. Every other playback element is a source of the
// speakers, typed by its name; Bass and Treble become controls of the
// speakers line instead.
#include "sound/alsa/AlsaLayout.h"

#include "mixer/MixerDriver.h"

#include <optional>

namespace {
// Means that no element was found; as the largest size_t it cannot be a real index into the list.
constexpr size_t None = static_cast<size_t>(-1);

// A switch alone is enough: an element without a volume still becomes a line, with just a mute
// control.
bool Playback(const TAlsaElemCaps& E) { return E.PlaybackVolume || E.PlaybackSwitch; }
bool Capture(const TAlsaElemCaps& E) { return E.CaptureVolume || E.CaptureSwitch; }
bool Contains(const std::string& S, const char* Part) { return S.find(Part) != std::string::npos; }

// The whole name must match, so "Bass Boost" stays an ordinary source, as does a "Bass" that has
// only a switch.
std::optional<uint32_t> ToneType(const TAlsaElemCaps& E) {
  if (!E.PlaybackVolume) return std::nullopt;
  if (E.Name == "Bass") return MIXERCONTROL_CONTROLTYPE_BASS;
  if (E.Name == "Treble") return MIXERCONTROL_CONTROLTYPE_TREBLE;
  return std::nullopt;
}

// The first match wins, so the order decides names that fit several tests: "Digital Mic" is
// digital, not a microphone. PCM must start the name; the other parts may stand anywhere in it,
// and case counts.
uint32_t SourceType(const std::string& Name) {
  if (Contains(Name, "IEC958") || Contains(Name, "Digital"))
    return MIXERLINE_COMPONENTTYPE_SRC_DIGITAL;
  if (Name.rfind("PCM", 0) == 0) return MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
  if (Contains(Name, "Mic")) return MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
  if (Contains(Name, "Line")) return MIXERLINE_COMPONENTTYPE_SRC_LINE;
  if (Contains(Name, "CD")) return MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC;
  if (Contains(Name, "Beep") || Contains(Name, "PC Speaker"))
    return MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER;
  if (Contains(Name, "Synth")) return MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER;
  if (Contains(Name, "Aux")) return MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY;
  return MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED;
}

TAlsaLinePlan Line(const std::vector<TAlsaElemCaps>& Elems, size_t I, uint32_t ComponentType,
                   bool IsCapture) {
  TAlsaLinePlan L{I, ComponentType, IsCapture, {}, {}};
  const TAlsaElemCaps& E = Elems[I];
  if (IsCapture ? E.CaptureVolume : E.PlaybackVolume)
    L.Controls.push_back({I, MIXERCONTROL_CONTROLTYPE_VOLUME, IsCapture});
  if (IsCapture ? E.CaptureSwitch : E.PlaybackSwitch)
    L.Controls.push_back({I, MIXERCONTROL_CONTROLTYPE_MUTE, IsCapture});
  return L;
}

size_t FindNamed(const std::vector<TAlsaElemCaps>& Elems, const std::string& Name,
                 bool (*Has)(const TAlsaElemCaps&)) {
  for (size_t I = 0; I < Elems.size(); ++I)
    if (Elems[I].Name == Name && Has(Elems[I])) return I;
  return None;
}
}  // namespace

std::vector<TAlsaLinePlan> PlanAlsaLines(const std::vector<TAlsaElemCaps>& Elems) {
  size_t Speakers = None;
  for (const char* Name : {"Master", "Speaker", "PCM", "Headphone", "Front"}) {
    Speakers = FindNamed(Elems, Name, Playback);
    if (Speakers != None) break;
  }
  // Tone elements are passed over, so a card that plays through nothing but Bass and Treble gets
  // no speakers line and no tone controls either.
  for (size_t I = 0; Speakers == None && I < Elems.size(); ++I)
    if (Playback(Elems[I]) && !ToneType(Elems[I])) Speakers = I;
  size_t Headphones = FindNamed(Elems, "Headphone", Playback);
  // Without a Master, Speaker or PCM the Headphone element itself serves as the speakers, and must
  // not become a second destination.
  if (Headphones == Speakers) Headphones = None;
  size_t Recording = FindNamed(Elems, "Capture", Capture);
  for (size_t I = 0; Recording == None && I < Elems.size(); ++I)
    if (Capture(Elems[I])) Recording = I;

  std::vector<TAlsaLinePlan> Dests;
  if (Speakers != None) {
    TAlsaLinePlan L = Line(Elems, Speakers, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, false);
    for (size_t I = 0; I < Elems.size(); ++I) {
      // An element that also captures may be the wave-in line as well; the two lines then use
      // different sides of it.
      if (I == Speakers || I == Headphones || !Playback(Elems[I])) continue;
      // The control keeps the tone element's own index, so it acts on that element although the
      // speakers line lists it.
      if (auto Tone = ToneType(Elems[I]))
        L.Controls.push_back({I, *Tone, false});
      else
        L.Sources.push_back(Line(Elems, I, SourceType(Elems[I].Name), false));
    }
    Dests.push_back(std::move(L));
  }
  if (Headphones != None)
    Dests.push_back(Line(Elems, Headphones, MIXERLINE_COMPONENTTYPE_DST_HEADPHONES, false));
  if (Recording != None)
    Dests.push_back(Line(Elems, Recording, MIXERLINE_COMPONENTTYPE_DST_WAVEIN, true));
  return Dests;
}
