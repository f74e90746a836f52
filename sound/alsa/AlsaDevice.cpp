/*
 * Opens an ALSA mixer and turns its active elements into a model of destination lines, source
 * lines and controls. Open loads the mixer and gathers the elements, Build has PlanAlsaLines lay
 * them out, and MakeLine creates each line together with its controls. Lines refer to elements and
 * controls by index, so positions in FElems and FControls must not shift once the model is built.
 * The line queries then answer from the stored records without asking ALSA again.
 */
#include "sound/alsa/AlsaDevice.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

// alsa-lib reports failure as a negative errno, hence the sign change: -ENOENT becomes
// MIXERR_INVALCONTROL. A positive value matches no case and ends as MMSYSERR_ERROR.
TMMResult AlsaResult(int Error) {
  switch (-Error) {
    case 0:
      return MMSYSERR_NOERROR;
    case ENOMEM:
      return MMSYSERR_NOMEM;
    case EINVAL:
      return MMSYSERR_INVALPARAM;
    case ENOENT:
      return MIXERR_INVALCONTROL;
    case ENODEV:
    case ENXIO:
    case EIO:
    case EBADFD:
    case EPIPE:
    case ESHUTDOWN:
      return MMSYSERR_NODRIVER;
    default:
      return MMSYSERR_ERROR;
  }
}

namespace {
// Elements may share a name and differ only in index. Index 0 keeps the bare name and others get a
// suffix, so a second "Mic" with index 1 becomes "Mic 1".
std::string ElemName(snd_mixer_elem_t* Elem) {
  std::string Name = Alsa().snd_mixer_selem_get_name(Elem);
  if (const unsigned Index = Alsa().snd_mixer_selem_get_index(Elem)) {
    // Appended in two steps: GCC 12 at -O3 warns falsely of an overflow in
    // the temporary that " " + std::to_string makes.
    Name += ' ';
    Name += std::to_string(Index);
  }
  return Name;
}

// The channels of one side of an element, in ALSA's channel order. A mono side gives a single
// entry without a search.
std::vector<snd_mixer_selem_channel_id_t> ChannelsOf(snd_mixer_elem_t* Elem, bool Capture) {
  if (Capture ? Alsa().snd_mixer_selem_is_capture_mono(Elem)
              : Alsa().snd_mixer_selem_is_playback_mono(Elem))
    return {SND_MIXER_SCHN_MONO};
  std::vector<snd_mixer_selem_channel_id_t> R;
  for (int C = 0; C <= SND_MIXER_SCHN_LAST; ++C) {
    const auto Id = static_cast<snd_mixer_selem_channel_id_t>(C);
    if (Capture ? Alsa().snd_mixer_selem_has_capture_channel(Elem, Id)
                : Alsa().snd_mixer_selem_has_playback_channel(Elem, Id))
      R.push_back(Id);
  }
  // The result is never empty, so a control has at least one channel to read and write even if its
  // element reports none.
  if (R.empty()) R.push_back(SND_MIXER_SCHN_MONO);
  return R;
}

// The product name of a card, or of the plugin behind a name like "default".
std::string DeviceName(const std::string& Name) {
  // The name passed in is the answer whenever the card cannot be opened or reports an empty name.
  std::string Result = Name;
  snd_ctl_t* Ctl = nullptr;
  if (Alsa().snd_ctl_open(&Ctl, Name.c_str(), SND_CTL_NONBLOCK) < 0) return Result;
  snd_ctl_card_info_t* Info = nullptr;
  if (Alsa().snd_ctl_card_info_malloc(&Info) == 0) {
    if (Alsa().snd_ctl_card_info(Ctl, Info) == 0 && *Alsa().snd_ctl_card_info_get_name(Info))
      Result = Alsa().snd_ctl_card_info_get_name(Info);
    // Result already holds its own copy of the text, which belongs to Info.
    Alsa().snd_ctl_card_info_free(Info);
  }
  Alsa().snd_ctl_close(Ctl);
  return Result;
}
}  // namespace

std::unique_ptr<TAlsaDevice> TAlsaDevice::Open(const std::string& Name, TMMResult& Result) {
  snd_mixer_t* Raw = nullptr;
  int Error = Alsa().snd_mixer_open(&Raw, 0);
  if (Error < 0) {
    Result = AlsaResult(Error);
    return nullptr;
  }
  std::unique_ptr<TAlsaDevice> Dev(new TAlsaDevice);
  // The device owns the mixer from here on, so each early return below also closes it.
  Dev->FMixer.reset(Raw);
  // The order is fixed: elements exist only after the load, which needs an attached card and the
  // registered simple element class.
  if ((Error = Alsa().snd_mixer_attach(Raw, Name.c_str())) < 0 ||
      (Error = Alsa().snd_mixer_selem_register(Raw, nullptr, nullptr)) < 0 ||
      (Error = Alsa().snd_mixer_load(Raw)) < 0) {
    Result = MMSYSERR_NODRIVER;
    return nullptr;
  }
  for (snd_mixer_elem_t* E = Alsa().snd_mixer_first_elem(Raw); E; E = Alsa().snd_mixer_elem_next(E))
    if (Alsa().snd_mixer_selem_is_active(E)) Dev->FElems.push_back(E);
  if (Dev->FElems.empty()) {
    Result = MMSYSERR_NODRIVER;
    return nullptr;
  }
  Dev->Build(DeviceName(Name));
  Result = MMSYSERR_NOERROR;
  return Dev;
}

TAlsaDevice::~TAlsaDevice() {
  FNotifiers.clear();  // before the descriptors they watch are closed
  // Closing removes every element through the callbacks; they must not reach
  // a half-destroyed object.
  Alsa().snd_mixer_set_callback(FMixer.get(), nullptr);
  // An element removed while the device was watched has been freed by alsa-lib; ElemEvent left a
  // null in its place.
  for (snd_mixer_elem_t* E : FElems)
    if (E) Alsa().snd_mixer_elem_set_callback(E, nullptr);
  FMixer.reset();
}

void TAlsaDevice::Build(const std::string& DeviceName) {
  // Must come before the lines are made, since MakeLine copies this name into each line's target.
  SetMixerField(FCaps.szPname, DeviceName);
  std::vector<TAlsaElemCaps> Caps;
  // One entry per element in the order of FElems, so the indices in the plan can be used on FElems
  // directly.
  for (snd_mixer_elem_t* E : FElems)
    Caps.push_back({ElemName(E), Alsa().snd_mixer_selem_has_playback_volume(E) != 0,
                    Alsa().snd_mixer_selem_has_playback_switch(E) != 0,
                    Alsa().snd_mixer_selem_has_capture_volume(E) != 0,
                    Alsa().snd_mixer_selem_has_capture_switch(E) != 0});
  const std::vector<TAlsaLinePlan> Plan = PlanAlsaLines(Caps);
  for (uint32_t D = 0; D < Plan.size(); ++D) {
    TLine Dest = MakeLine(Plan[D], D);
    // A destination's identifier is its index; a source carries its own index plus one in the
    // upper half. The first source of destination 1 gets 0x00010001, which cannot clash with
    // destination 1 itself.
    for (uint32_t S = 0; S < Plan[D].Sources.size(); ++S)
      Dest.Sources.push_back(MakeLine(Plan[D].Sources[S], ((S + 1) << 16) | D));
    Dest.Info.cConnections = static_cast<uint32_t>(Dest.Sources.size());
    FDests.push_back(std::move(Dest));
  }
  FCaps.cDestinations = static_cast<uint32_t>(FDests.size());
  FDirty.assign(FElems.size(), false);
}

// Appends the line's controls to FControls as it goes. Build makes a destination before its
// sources, so control identifiers follow that order.
TAlsaDevice::TLine TAlsaDevice::MakeLine(const TAlsaLinePlan& Plan, uint32_t LineID) {
  TLine L;
  L.Elem = Plan.Elem;
  snd_mixer_elem_t* Elem = FElems[Plan.Elem];
  const std::string Name = ElemName(Elem);
  const size_t LineChannels = ChannelsOf(Elem, Plan.Capture).size();
  L.Info.dwLineID = LineID;
  L.Info.dwComponentType = Plan.ComponentType;
  L.Info.cChannels = static_cast<uint32_t>(std::min<size_t>(LineChannels, 255));
  L.Info.cControls = static_cast<uint32_t>(Plan.Controls.size());
  SetMixerField(L.Info.szName, Name);
  SetMixerField(L.Info.szShortName, Name);
  L.Info.Target.dwType = Plan.Capture ? MIXERLINE_TARGETTYPE_WAVEIN : MIXERLINE_TARGETTYPE_WAVEOUT;
  SetMixerField(L.Info.Target.szPname, FCaps.szPname);

  // A control may sit on another element than its line, so its channels, range and name come from
  // P.Elem.
  for (const TAlsaControlPlan& P : Plan.Controls) {
    TControl& C = FControls.emplace_back();
    snd_mixer_elem_t* E = FElems[P.Elem];
    C.Elem = P.Elem;
    C.Capture = P.Capture;
    C.Switch = P.ControlType == MIXERCONTROL_CONTROLTYPE_MUTE;
    C.Channels = ChannelsOf(E, P.Capture);
    if (C.Switch) {
      C.Joined = P.Capture ? Alsa().snd_mixer_selem_has_capture_switch_joined(E)
                           : Alsa().snd_mixer_selem_has_playback_switch_joined(E);
      C.Max = 1;
    } else {
      C.Joined = P.Capture ? Alsa().snd_mixer_selem_has_capture_volume_joined(E)
                           : Alsa().snd_mixer_selem_has_playback_volume_joined(E);
      if (P.Capture)
        Alsa().snd_mixer_selem_get_capture_volume_range(E, &C.Min, &C.Max);
      else
        Alsa().snd_mixer_selem_get_playback_volume_range(E, &C.Min, &C.Max);
    }
    const size_t N = C.Channels.size();
    C.Written.assign(N, 0);
    C.WrittenRaw.assign(N, 0);
    C.Remembered.assign(N, false);
    // The starting state that CheckChanges compares with; only a later difference is reported.
    ReadRaw(C, C.Seen);

    TMixerControl& I = C.Info;
    // The control is already in the deque, so the first gets identifier 1. FindControl subtracts
    // the one again, and L.Controls stores the plain index.
    I.dwControlID = static_cast<uint32_t>(FControls.size());
    I.dwControlType = P.ControlType;
    // Uniform when the channels cannot be set apart, or when their number differs from the line's,
    // such as a mono control on a stereo line.
    if (N == 1 || C.Joined || N != LineChannels) I.fdwControl |= MIXERCONTROL_CONTROLF_UNIFORM;
    const std::string Own = ElemName(E);
    // An element "Master" gives "Master Volume" with the short name "Volume". Other control types
    // use the element's name for both.
    const char* Kind = C.Switch                                           ? "Mute"
                       : P.ControlType == MIXERCONTROL_CONTROLTYPE_VOLUME ? "Volume"
                                                                          : "";
    SetMixerField(I.szName, *Kind ? Own + " " + Kind : Own);
    SetMixerField(I.szShortName, *Kind ? std::string(Kind) : Own);
    PutMixerUInt32(I.Bounds, 4, C.Switch ? 1 : 65535);
    // The number of distinct raw steps: a range of 0 to 87 gives 88, though callers see values up
    // to 65535.
    PutMixerUInt32(I.Metrics, 0, static_cast<uint32_t>(C.Switch ? 2 : C.Max - C.Min + 1));
    L.Controls.push_back(FControls.size() - 1);
  }
  return L;
}

const TAlsaDevice::TLine* TAlsaDevice::FindLine(uint32_t LineID) const {
  for (const TLine& D : FDests) {
    if (D.Info.dwLineID == LineID) return &D;
    for (const TLine& S : D.Sources)
      if (S.Info.dwLineID == LineID) return &S;
  }
  return nullptr;
}

// Identifiers start at 1, so 0 finds nothing.
TAlsaDevice::TControl* TAlsaDevice::FindControl(uint32_t ControlID) {
  return ControlID >= 1 && ControlID <= FControls.size() ? &FControls[ControlID - 1] : nullptr;
}

TMMResult TAlsaDevice::GetLineInfo(TMixerLine& Line, uint32_t Flags) const {
  if (Line.dwDestination >= FDests.size()) return MIXERR_INVALLINE;
  const TLine& Dest = FDests[Line.dwDestination];
  const TLine* Found = &Dest;
  if (Flags == MIXER_GETLINEINFOF_SOURCE) {
    if (Line.dwSource >= Dest.Sources.size()) return MIXERR_INVALLINE;
    Found = &Dest.Sources[Line.dwSource];
  } else if (Flags != MIXER_GETLINEINFOF_DESTINATION) {
    return MMSYSERR_INVALFLAG;
  }
  // Line is both question and answer. MakeLine never fills these two indices in the stored record,
  // so the caller's are saved and put back after the copy.
  const uint32_t D = Line.dwDestination, S = Line.dwSource;
  Line = Found->Info;
  Line.dwDestination = D;
  Line.dwSource = S;
  return MMSYSERR_NOERROR;
}

TMMResult TAlsaDevice::GetLineControls(uint32_t LineID, TMixerControl* Controls,
                                       uint32_t Count) const {
  const TLine* Line = FindLine(LineID);
  if (!Line) return MIXERR_INVALLINE;
  // Count must match the line's number of controls exactly; a null array is accepted only for a
  // line without controls.
  if (Count != Line->Controls.size() || (Count > 0 && !Controls)) return MMSYSERR_INVALPARAM;
  for (uint32_t I = 0; I < Count; ++I) Controls[I] = FControls[Line->Controls[I]].Info;
  return MMSYSERR_NOERROR;
}
