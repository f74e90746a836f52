/*
 * A mixer driver held in memory: devices have destinations, destinations have sources, and both
 * kinds of line have controls with values. Tests build this tree with the Add methods; the mixer
 * code then opens a handle and reads or writes controls through it. A write or an outside change
 * that alters a value posts a message to the windows that opened the device. Calls and Fail let a
 * test count driver calls and make chosen ones fail.
 */
#include "fakes/FakeMixerDriver.h"

#include <algorithm>
#include <cstring>

// Clearing first wipes what a longer earlier text left. A text of Size bytes or more is cut and
// gets no closing zero.
void SetFakeField(char* Field, size_t Size, const std::string& Text) {
  std::memset(Field, 0, Size);
  std::memcpy(Field, Text.data(), std::min(Size, Text.size()));
}

namespace {
void SetLine(TMixerLine& Info, uint32_t LineID, uint32_t ComponentType, const std::string& Name,
             uint32_t Channels) {
  Info.dwLineID = LineID;
  Info.dwComponentType = ComponentType;
  Info.cChannels = Channels;
  SetFakeField(Info.szName, sizeof Info.szName, Name);
  SetFakeField(Info.szShortName, sizeof Info.szShortName, Name.substr(0, 15));
}
}  // namespace

TFakeControl& TFakeLine::AddControl(uint32_t ControlType, const std::string& Name,
                                    std::vector<uint32_t> Values, uint32_t Flags,
                                    uint32_t MultipleItems) {
  TFakeControl& C = Controls.emplace_back();
  C.Info.dwControlID = Info.dwLineID * 16 + static_cast<uint32_t>(Controls.size());
  C.Info.dwControlType = ControlType;
  C.Info.fdwControl = Flags;
  C.Info.cMultipleItems = MultipleItems;
  SetFakeField(C.Info.szName, sizeof C.Info.szName, Name);
  SetFakeField(C.Info.szShortName, sizeof C.Info.szShortName, Name.substr(0, 15));
  C.Info.Bounds[4] = 0xFF;  // maximum 65535
  C.Info.Bounds[5] = 0xFF;
  C.Values = std::move(Values);
  return C;
}

TFakeLine& TFakeDestination::AddSource(uint32_t ComponentType, const std::string& Name,
                                       uint32_t Channels) {
  TFakeLine& L = Sources.emplace_back();
  // The source's place, counted from 1, goes in the upper half and the destination's number in the
  // lower: the first source of destination 1 is 0x00010001. The upper half is thus not 0, which
  // keeps sources apart from destinations.
  SetLine(L.Info, (static_cast<uint32_t>(Sources.size()) << 16) | Info.dwLineID, ComponentType,
          Name, Channels);
  return L;
}

TFakeDestination& TFakeDevice::AddDestination(uint32_t ComponentType, const std::string& Name,
                                              uint32_t Channels) {
  TFakeDestination& D = Dests.emplace_back();
  // Destinations count from 0 on each device, so line and control numbers are unique only within a
  // device. Lookups therefore start from the device.
  SetLine(D.Info, static_cast<uint32_t>(Dests.size() - 1), ComponentType, Name, Channels);
  D.Info.Target.dwType = MIXERLINE_TARGETTYPE_WAVEOUT;
  SetFakeField(D.Info.Target.szPname, sizeof D.Info.Target.szPname, this->Name);
  return D;
}

TFakeLine* TFakeDevice::FindLine(uint32_t LineID) {
  for (TFakeDestination& D : Dests) {
    // A destination is itself a line, so it can be returned as one.
    if (D.Info.dwLineID == LineID) return &D;
    for (TFakeLine& S : D.Sources)
      if (S.Info.dwLineID == LineID) return &S;
  }
  return nullptr;
}

TFakeControl* TFakeDevice::FindControl(uint32_t ControlID) {
  auto InLine = [ControlID](TFakeLine& L) -> TFakeControl* {
    for (TFakeControl& C : L.Controls)
      if (C.Info.dwControlID == ControlID) return &C;
    return nullptr;
  };
  for (TFakeDestination& D : Dests) {
    if (TFakeControl* C = InLine(D)) return C;
    for (TFakeLine& S : D.Sources)
      if (TFakeControl* C = InLine(S)) return C;
  }
  return nullptr;
}

TFakeDevice& TFakeMixerDriver::AddDevice(const std::string& Name) {
  TFakeDevice& D = Devices.emplace_back();
  D.Name = Name;
  return D;
}

TFakeDevice& TFakeMixerDriver::AddUsualDevice(uint32_t Left, uint32_t Right, bool Muted) {
  TFakeDevice& Dev = AddDevice("Fake Audio");
  TFakeDestination& Speakers =
      Dev.AddDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Speakers", 2);
  Speakers.AddControl(MIXERCONTROL_CONTROLTYPE_VOLUME, "Master Volume", {Left, Right});
  Speakers.AddControl(MIXERCONTROL_CONTROLTYPE_MUTE, "Master Mute", {Muted ? 1u : 0u},
                      MIXERCONTROL_CONTROLF_UNIFORM);
  return Dev;
}

// Reaches every handle open on the device, the writer's own included, each message naming the
// handle it is for.
void TFakeMixerDriver::Post(TFakeDevice& Dev, uint32_t Msg, uintptr_t LParam) {
  for (auto& [Handle, Open] : FHandles)
    if (Open.Dev == &Dev) PostMixerMessage(Open.Window.data(), Msg, Handle, LParam);
}

// Stands for a change by another program. Equal values post nothing, the same rule as in
// SetControlDetails.
void TFakeMixerDriver::OutsideChange(TFakeDevice& Dev, TFakeControl& Ctrl,
                                     std::vector<uint32_t> Values) {
  if (Ctrl.Values == Values) return;
  Ctrl.Values = std::move(Values);
  Post(Dev, MM_MIXM_CONTROL_CHANGE, Ctrl.Info.dwControlID);
}

// Goes to the watching window, not to open handles: a device just found has none.
void TFakeMixerDriver::ReportFound() {
  PostMixerMessage(FWatch.data(), MM_MIXM_DEVICE_FOUND, 0, 0);
}

void TFakeMixerDriver::PostLineChange(TFakeDevice& Dev, uint32_t LineID) {
  Post(Dev, MM_MIXM_LINE_CHANGE, LineID);
}

// The device stays in the list, so the numbers of the others do not shift and open handles still
// close normally. Only reading and writing control values fail from now on.
void TFakeMixerDriver::RemoveDevice(TFakeDevice& Dev) {
  Dev.Gone = true;
  Post(Dev, MM_MIXM_DEVICE_GONE, 0);
}

// Counts the call even when it is set to fail. A nonzero result is an error that the caller
// returns before doing anything else.
TMMResult TFakeMixerDriver::Begin(TFakeMixerCall Call) {
  ++Calls[Call];
  return Fail[Call];
}

TFakeDevice* TFakeMixerDriver::DeviceOf(HMIXER Handle) {
  auto It = FHandles.find(Handle);
  return It == FHandles.end() ? nullptr : It->second.Dev;
}

uint32_t TFakeMixerDriver::GetNumDevs() { return static_cast<uint32_t>(Devices.size()); }

TMMResult TFakeMixerDriver::GetDevCaps(uint32_t DeviceID, TMixerCaps& Caps) {
  if (TMMResult R = Begin(fmGetDevCaps)) return R;
  if (DeviceID >= Devices.size()) return MMSYSERR_BADDEVICEID;
  TFakeDevice& Dev = Devices[DeviceID];
  if (Dev.CapsResult) return Dev.CapsResult;
  SetFakeField(Caps.szPname, sizeof Caps.szPname, Dev.Name);
  Caps.cDestinations = static_cast<uint32_t>(Dev.Dests.size());
  return MMSYSERR_NOERROR;
}

TMMResult TFakeMixerDriver::Open(HMIXER& Handle, uint32_t DeviceID, TMixerWindow* Window) {
  if (TMMResult R = Begin(fmOpen)) return R;
  if (DeviceID >= Devices.size()) return MMSYSERR_BADDEVICEID;
  if (Devices[DeviceID].OpenResult) return Devices[DeviceID].OpenResult;
  // Numbers are not reused, so a closed handle is not mistaken for a newer one. On the failures
  // above, Handle is left as it was.
  Handle = FNextHandle++;
  FHandles[Handle] = TOpen{&Devices[DeviceID], Window};
  return MMSYSERR_NOERROR;
}

// Counted, but Fail has no effect here. Closing the same handle twice gives MMSYSERR_INVALHANDLE
// the second time.
TMMResult TFakeMixerDriver::Close(HMIXER Handle) {
  ++Calls[fmClose];
  return FHandles.erase(Handle) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

TMMResult TFakeMixerDriver::GetLineInfo(HMIXER Handle, TMixerLine& Line, uint32_t Flags) {
  if (TMMResult R = Begin(fmGetLineInfo)) return R;
  TFakeDevice* Dev = DeviceOf(Handle);
  if (!Dev) return MMSYSERR_INVALHANDLE;
  if (Line.dwDestination >= Dev->Dests.size()) return MIXERR_INVALLINE;
  TFakeDestination& Dest = Dev->Dests[Line.dwDestination];
  TFakeLine* Found = &Dest;
  if (Flags == MIXER_GETLINEINFOF_SOURCE) {
    if (Line.dwSource >= Dest.Sources.size()) return MIXERR_INVALLINE;
    Found = &Dest.Sources[Line.dwSource];
  }
  if (Found->InfoResult) return Found->InfoResult;
  // The caller's two indexes are inputs, and copying the line's record over Line would lose them,
  // so they are put back afterwards.
  const uint32_t D = Line.dwDestination, S = Line.dwSource;
  Line = Found->Info;
  Line.dwDestination = D;
  Line.dwSource = S;
  // Counted from the tree at the time of the call, so lines and controls added later are included.
  // A source has no connections.
  Line.cConnections =
      Flags == MIXER_GETLINEINFOF_SOURCE ? 0 : static_cast<uint32_t>(Dest.Sources.size());
  Line.cControls = static_cast<uint32_t>(Found->Controls.size());
  return MMSYSERR_NOERROR;
}

TMMResult TFakeMixerDriver::GetLineControls(HMIXER Handle, uint32_t LineID, TMixerControl* Controls,
                                            uint32_t Count) {
  if (TMMResult R = Begin(fmGetLineControls)) return R;
  TFakeDevice* Dev = DeviceOf(Handle);
  if (!Dev) return MMSYSERR_INVALHANDLE;
  TFakeLine* Line = Dev->FindLine(LineID);
  if (!Line) return MIXERR_INVALLINE;
  if (Line->ControlsResult) return Line->ControlsResult;
  // Count must be exactly the cControls that GetLineInfo reports; a larger buffer is refused too.
  if (Count != Line->Controls.size()) return MMSYSERR_INVALPARAM;
  for (uint32_t I = 0; I < Count; ++I) Controls[I] = Line->Controls[I].Info;
  return MMSYSERR_NOERROR;
}

TMMResult TFakeMixerDriver::GetControlDetails(HMIXER Handle, TMixerControlDetails& Details,
                                              uint32_t Flags) {
  // Kept before any check, so that a test can see the request even of a failing call.
  LastDetails = Details;
  if (TMMResult R = Begin(fmGetControlDetails)) return R;
  TFakeDevice* Dev = DeviceOf(Handle);
  if (!Dev) return MMSYSERR_INVALHANDLE;
  if (Dev->Gone) return MMSYSERR_NODRIVER;
  TFakeControl* Ctrl = Dev->FindControl(Details.dwControlID);
  if (!Ctrl) return MIXERR_INVALCONTROL;
  // No items counts as one: 2 channels with 0 items are 2 values, with 3 items 6.
  const size_t N = size_t{Details.cChannels} * std::max<uint32_t>(1, Details.cMultipleItems);
  if (Flags == MIXER_GETCONTROLDETAILSF_LISTTEXT) {
    auto* Out = static_cast<TMixerListText*>(Details.paDetails);
    // Entries beyond the control's texts are left untouched, whereas missing values below are
    // filled with 0.
    for (size_t I = 0; I < N && I < Ctrl->Texts.size(); ++I) Out[I] = Ctrl->Texts[I];
    return MMSYSERR_NOERROR;
  }
  auto* Out = static_cast<uint32_t*>(Details.paDetails);
  for (size_t I = 0; I < N; ++I) Out[I] = I < Ctrl->Values.size() ? Ctrl->Values[I] : 0;
  return MMSYSERR_NOERROR;
}

TMMResult TFakeMixerDriver::SetControlDetails(HMIXER Handle, const TMixerControlDetails& Details) {
  LastDetails = Details;
  if (TMMResult R = Begin(fmSetControlDetails)) return R;
  TFakeDevice* Dev = DeviceOf(Handle);
  if (!Dev) return MMSYSERR_INVALHANDLE;
  if (Dev->Gone) return MMSYSERR_NODRIVER;
  TFakeControl* Ctrl = Dev->FindControl(Details.dwControlID);
  if (!Ctrl) return MIXERR_INVALCONTROL;
  const size_t N = size_t{Details.cChannels} * std::max<uint32_t>(1, Details.cMultipleItems);
  const auto* In = static_cast<const uint32_t*>(Details.paDetails);
  // Works on a copy, to compare with the old values afterwards. A single value of 100 turns
  // {65535, 0} into {100, 100}; values beyond the control's own number are ignored.
  std::vector<uint32_t> Values = Ctrl->Values;
  if (N == 1)
    std::fill(Values.begin(), Values.end(), In[0]);  // one value sets every channel
  else
    for (size_t I = 0; I < N && I < Values.size(); ++I) Values[I] = In[I];
  // Only a real change is stored and reported. Writing the same values again succeeds without a
  // message.
  if (Values != Ctrl->Values) {
    Ctrl->Values = std::move(Values);
    Post(*Dev, MM_MIXM_CONTROL_CHANGE, Ctrl->Info.dwControlID);
  }
  return MMSYSERR_NOERROR;
}
