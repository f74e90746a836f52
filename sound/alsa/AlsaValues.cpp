// Control values. Reads come from alsa-lib's cache of the element (kept
// current by the change events), so they cost no system call. A value
// written reads back as written while the element still holds the raw values
// that write produced: otherwise a coarse raw range would turn every
// unchanged volume write into a real write and a change event.
// A write is reported by itself, at once; the element's event then finds
// nothing new, so each write that changes a value is reported once.
#include "sound/alsa/AlsaDevice.h"
#include "sound/alsa/AlsaScale.h"

#include <algorithm>

int TAlsaDevice::ReadRaw(const TControl& C, std::vector<long>& Raw) const {
  snd_mixer_elem_t* E = FElems[C.Elem];
  Raw.assign(C.Channels.size(), 0);
  for (size_t I = 0; I < C.Channels.size(); ++I) {
    int Error;
    if (C.Switch) {
      int On = 0;
      Error = C.Capture ? Alsa().snd_mixer_selem_get_capture_switch(E, C.Channels[I], &On)
                        : Alsa().snd_mixer_selem_get_playback_switch(E, C.Channels[I], &On);
      Raw[I] = On;
    } else {
      Error = C.Capture ? Alsa().snd_mixer_selem_get_capture_volume(E, C.Channels[I], &Raw[I])
                        : Alsa().snd_mixer_selem_get_playback_volume(E, C.Channels[I], &Raw[I]);
    }
    if (Error < 0) return Error;
  }
  return 0;
}

int TAlsaDevice::ReadValues(const TControl& C, std::vector<uint32_t>& Values) const {
  std::vector<long> Raw;
  if (const int Error = ReadRaw(C, Raw); Error < 0) return Error;
  Values.resize(Raw.size());
  for (size_t I = 0; I < Raw.size(); ++I) {
    if (C.Switch)
      Values[I] = Raw[I] ? 0 : 1;  // muted = switch off
    else
      Values[I] = C.Remembered[I] && Raw[I] == C.WrittenRaw[I]
                      ? C.Written[I]
                      : AlsaRawToValue(Raw[I], C.Min, C.Max);
  }
  return 0;
}

int TAlsaDevice::WriteValues(TControl& C, const uint32_t* Values, uint32_t Count) {
  snd_mixer_elem_t* E = FElems[C.Elem];
  // One value, or all alike: a single write of the element.
  const bool All =
      Count == 1 || std::all_of(Values, Values + Count, [&](uint32_t V) { return V == Values[0]; });
  auto Raw = [&](uint32_t V) { return C.Switch ? long{V == 0} : AlsaValueToRaw(V, C.Min, C.Max); };
  int Error = 0;
  if (All) {
    const long R = Raw(Values[0]);
    if (C.Switch)
      Error = C.Capture ? Alsa().snd_mixer_selem_set_capture_switch_all(E, static_cast<int>(R))
                        : Alsa().snd_mixer_selem_set_playback_switch_all(E, static_cast<int>(R));
    else
      Error = C.Capture ? Alsa().snd_mixer_selem_set_capture_volume_all(E, R)
                        : Alsa().snd_mixer_selem_set_playback_volume_all(E, R);
  } else {
    for (size_t I = 0; I < C.Channels.size() && Error >= 0; ++I) {
      const long R = Raw(Values[I]);
      if (C.Switch)
        Error =
            C.Capture
                ? Alsa().snd_mixer_selem_set_capture_switch(E, C.Channels[I], static_cast<int>(R))
                : Alsa().snd_mixer_selem_set_playback_switch(E, C.Channels[I], static_cast<int>(R));
      else
        Error = C.Capture ? Alsa().snd_mixer_selem_set_capture_volume(E, C.Channels[I], R)
                          : Alsa().snd_mixer_selem_set_playback_volume(E, C.Channels[I], R);
    }
  }
  if (Error < 0) return Error;
  std::vector<long> Now;
  if (!C.Switch && ReadRaw(C, Now) == 0) {
    for (size_t I = 0; I < C.Channels.size(); ++I) {
      C.Written[I] = All ? Values[0] : Values[I];
      C.WrittenRaw[I] = Now[I];
      C.Remembered[I] = true;
    }
  }
  return 0;
}

TAlsaDevice::TControl* TAlsaDevice::DetailsControl(const TMixerControlDetails& Details,
                                                   TMMResult& Result) {
  TControl* C = FindControl(Details.dwControlID);
  if (!C || !FElems[C->Elem]) {
    Result = MIXERR_INVALCONTROL;
    return nullptr;
  }
  const size_t N = Details.cChannels;
  if (Details.cbDetails != 4 || !Details.paDetails || Details.cMultipleItems != 0 ||
      (N != 1 && N != C->Channels.size())) {
    Result = MMSYSERR_INVALPARAM;
    return nullptr;
  }
  return C;
}

TMMResult TAlsaDevice::GetDetails(TMixerControlDetails& Details, uint32_t Flags) {
  if (FGone) return MMSYSERR_NODRIVER;
  if (Flags == MIXER_GETCONTROLDETAILSF_LISTTEXT)
    return MMSYSERR_INVALPARAM;  // no list controls here
  if (Flags != MIXER_GETCONTROLDETAILSF_VALUE) return MMSYSERR_INVALFLAG;
  TMMResult Result = MMSYSERR_NOERROR;
  TControl* C = DetailsControl(Details, Result);
  if (!C) return Result;
  const size_t N = Details.cChannels;
  std::vector<uint32_t> Values;
  if (const int Error = ReadValues(*C, Values); Error < 0) return AlsaResult(Error);
  auto* Out = static_cast<uint32_t*>(Details.paDetails);
  if (N == 1)
    Out[0] = C->Switch ? Values[0] : *std::max_element(Values.begin(), Values.end());
  else
    std::copy(Values.begin(), Values.end(), Out);
  return MMSYSERR_NOERROR;
}

TMMResult TAlsaDevice::SetDetails(const TMixerControlDetails& Details) {
  if (FGone) return MMSYSERR_NODRIVER;
  TMMResult Result = MMSYSERR_NOERROR;
  TControl* C = DetailsControl(Details, Result);
  if (!C) return Result;
  const size_t N = Details.cChannels;
  // A write is reported when it changes what a read gives, even when the
  // element's coarse raw step stays the same; the element's own event for
  // it then finds nothing new.
  std::vector<uint32_t> Before, After;
  int Error = ReadValues(*C, Before);
  if (Error >= 0)
    Error =
        WriteValues(*C, static_cast<const uint32_t*>(Details.paDetails), static_cast<uint32_t>(N));
  if (Error >= 0) Error = ReadValues(*C, After);
  if (Error < 0) {
    const TMMResult Result = AlsaResult(Error);
    if (Result == MMSYSERR_NODRIVER) MarkGone();
    return Result;
  }
  ReadRaw(*C, C->Seen);
  if (After != Before) Post(MM_MIXM_CONTROL_CHANGE, C->Info.dwControlID);
  return MMSYSERR_NOERROR;
}
