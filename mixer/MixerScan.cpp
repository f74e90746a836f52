// The scan: opens every device that answers, and under each destination
// index keeps the destination line and its source lines whose types Target
// names, with the controls whose types Target names. Lines left without
// controls are dropped unless EnableInvalidItem; a destination is kept while
// it has a control, a kept source, or any source line that refers to it.
// Platform failures skip what they concern and are never reported.
#include "mixer/Mixers.h"

#include <cstring>

TMixer::TMixer(TMixerDriver* Driver, QObject* Owner)
    : QObject(Owner),
      FTarget(std::make_unique<TMixerTarget>()),
      Target(FTarget.get()),
      FDriver(Driver) {}

TMixer::~TMixer() {
  if (FWatching) FDriver->WatchDevices(nullptr);
  ClearDevs();
  FTarget.reset();
  FWindow.reset();
}

void TMixer::Loaded() {
  if (AutoScan) Scan();
}

TMixerDev* TMixer::Devs(int Index) const { return FDevs[static_cast<size_t>(Index)].get(); }

TMixerDev* TMixer::CurrentDev() const { return FDevs.empty() ? nullptr : FDevs.front().get(); }

int TMixer::DevCount() const { return static_cast<int>(FDevs.size()); }

void TMixer::ClearDevs() { FDevs.clear(); }

TMixerDev* TMixer::FindDevByHandle(HMIXER Handle) const {
  for (const auto& D : FDevs)
    if (D->Handle == Handle) return D.get();
  return nullptr;
}

TMixerDev* TMixer::AddDev(HMIXER Handle, const TMixerCaps& Caps, TMixerOptions Options) {
  FDevs.push_back(CreateDev(Handle, Caps, Options));
  return FDevs.back().get();
}

std::unique_ptr<TMixerDev> TMixer::CreateDev(HMIXER Handle, const TMixerCaps& Caps,
                                             TMixerOptions Options) {
  return std::make_unique<TMixerDev>(this, Handle, Caps, Options);
}

std::unique_ptr<TMixerItem> TMixer::CreateItem(TMixerDev* Dev, const TMixerLine& Line,
                                               TMixerItem* Destination, int DestIndex,
                                               TMixerOptions Options) {
  return std::make_unique<TMixerItem>(Dev, Line, Destination, DestIndex, Options);
}

std::unique_ptr<TMixerCtrl> TMixer::CreateCtrl(TMixerItem* Item, const TMixerControl& Control,
                                               TMixerOptions Options) {
  auto Ctrl = std::make_unique<TMixerCtrl>(Control, Options);
  Ctrl->Item = Item;
  return Ctrl;
}

void TMixer::Scan() {
  ClearDevs();
  TMixerWindow* Window = GetCallbackWnd();
  // Before the count: a device that comes after it is then reported.
  FDriver->WatchDevices(Window);
  FWatching = true;
  std::vector<TMixerControl> Records;
  const uint32_t Count = FDriver->GetNumDevs();
  for (uint32_t Id = 0; Id < Count; ++Id) {
    TMixerCaps Caps{};
    if (FDriver->GetDevCaps(Id, Caps) != MMSYSERR_NOERROR) continue;
    HMIXER Handle = 0;
    if (FDriver->Open(Handle, Id, Window) != MMSYSERR_NOERROR) continue;
    TMixerDev* Dev = AddDev(Handle, Caps, Options);
    for (uint32_t D = 0; D < Caps.cDestinations; ++D) {
      TMixerLine Line{};
      Line.dwDestination = D;
      if (FDriver->GetLineInfo(Handle, Line, MIXER_GETLINEINFOF_DESTINATION) != MMSYSERR_NOERROR)
        break;
      if (!Target->LineType.Contains(LineTypeOf(Line.dwComponentType))) continue;
      ScanDestination(Dev, D, Line.cConnections, Records);
    }
  }
}

void TMixer::ScanDestination(TMixerDev* Dev, uint32_t Dest, uint32_t Connections,
                             std::vector<TMixerControl>& Records) {
  TMixerItem* DestLine = nullptr;
  int KeptSources = 0;
  for (int64_t J = -1; J < static_cast<int64_t>(Connections); ++J) {
    TMixerLine Line{};
    Line.dwDestination = Dest;
    Line.dwSource = J < 0 ? 0 : static_cast<uint32_t>(J);
    const uint32_t Flags = J < 0 ? MIXER_GETLINEINFOF_DESTINATION : MIXER_GETLINEINFOF_SOURCE;
    if (FDriver->GetLineInfo(Dev->Handle, Line, Flags) != MMSYSERR_NOERROR) continue;
    if (!Target->LineType.Contains(LineTypeOf(Line.dwComponentType))) continue;
    if (J >= 0 && !EnableInvalidItem && Line.cControls == 0) continue;
    TMixerItem* Item = Dev->AddItem(Line, DestLine, static_cast<int>(Dest), Options);
    if (J < 0) DestLine = Item;
    if (Line.cControls > 0) {
      Records.assign(Line.cControls, TMixerControl{});
      if (FDriver->GetLineControls(Dev->Handle, Line.dwLineID, Records.data(), Line.cControls) !=
          MMSYSERR_NOERROR)
        continue;
      for (TMixerControl& Control : Records) {
        if (!Target->ControlType.Contains(ControlTypeOf(Control.dwControlType))) continue;
        if (Control.dwControlType == MIXERCONTROL_CONTROLTYPE_MUTE)
          Control.fdwControl |= MIXERCONTROL_CONTROLF_UNIFORM;
        const int Index = Dev->AddCtrl(Control, Options, Item);
        if (Item->FirstCtrl == -1) Item->FirstCtrl = Index;
      }
    }
    if (Item->Destination == nullptr) continue;
    if (EnableInvalidItem || Item->HasCtrls())
      ++KeptSources;
    else
      Dev->RemoveItem(Item);
  }
  if (EnableInvalidItem || DestLine == nullptr || DestLine->HasCtrls() || KeptSources > 0) return;
  // A source whose control query failed stays without counting as kept; it
  // must not be left pointing at a freed destination.
  for (int I = 0; I < Dev->ItemCount(); ++I)
    if (Dev->Items(I)->Destination == DestLine) return;
  Dev->RemoveItem(DestLine);
}
