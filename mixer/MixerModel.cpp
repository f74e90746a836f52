// Devices, lines and controls of the model: construction, the two lists of a
// device (lines grow by 4, controls by 8) and the lookups, all linear.
#include "mixer/Mixers.h"

#include <algorithm>
#include <cstring>

namespace {
template <size_t N>
std::string FieldName(const char (&Field)[N]) {
  return MixerFieldName(Field, N);
}

// The copy lives on the heap so that a control scanned with moNoControlBounds or
// moNoControlMetrics holds just a null pointer; readers must test for null.
std::unique_ptr<std::array<uint8_t, 24>> CopyBlock(const uint8_t (&Block)[24]) {
  auto R = std::make_unique<std::array<uint8_t, 24>>();
  std::memcpy(R->data(), Block, 24);
  return R;
}
}  // namespace

// Item is not set here: TMixer::CreateCtrl fills it in after construction. Fields left out by
// Options stay empty.
TMixerCtrl::TMixerCtrl(const TMixerControl& Control, TMixerOptions Options)
    : ControlID(Control.dwControlID),
      ControlType(ControlTypeOf(Control.dwControlType)),
      Flags(CtrlFlagsOf(Control.fdwControl)),
      MultipleItems(Control.cMultipleItems) {
  if (!Options.Contains(moNoControlName)) Name = FieldName(Control.szName);
  if (!Options.Contains(moNoControlShortName)) ShortName = FieldName(Control.szShortName);
  if (!Options.Contains(moNoControlBounds)) Bounds = CopyBlock(Control.Bounds);
  if (!Options.Contains(moNoControlMetrics)) Metrics = CopyBlock(Control.Metrics);
}

TMixerItem::TMixerItem(TMixerDev* Dev, const TMixerLine& Line, TMixerItem* Destination,
                       int DestIndex, TMixerOptions Options)
    : Dev(Dev),
      Channels(static_cast<uint8_t>(Line.cChannels)),
      LineID(Line.dwLineID),
      LineType(LineTypeOf(Line.dwComponentType)),
      Destination(Destination),
      DestIndex(DestIndex),
      TargetType(Line.Target.dwType) {
  if (!Options.Contains(moNoLineName)) Name = FieldName(Line.szName);
  if (!Options.Contains(moNoLineShortName)) ShortName = FieldName(Line.szShortName);
  if (!Options.Contains(moNoTargetName)) TargetName = FieldName(Line.Target.szPname);
}

// Takes over the open Handle, which the destructor closes, so no other code may close it.
TMixerDev::TMixerDev(TMixer* Mixer, HMIXER Handle, const TMixerCaps& Caps, TMixerOptions Options)
    : Mixer(Mixer), Handle(Handle) {
  if (!Options.Contains(moNoDeviceName)) {
    // A name of exactly 32 bytes has no NUL; memchr then gives null and the whole field is taken.
    const char* End = static_cast<const char*>(std::memchr(Caps.szPname, 0, sizeof Caps.szPname));
    Name.assign(Caps.szPname, End ? End : Caps.szPname + sizeof Caps.szPname);
  }
}

TMixerDev::~TMixerDev() {
  // The model is emptied before its handle is closed. Mixer and its driver must still be alive
  // here, which is why ~TMixer clears its devices in its body.
  Clear();
  Mixer->Driver()->Close(Handle);
}

TMixerItem* TMixerDev::Items(int Index) {
  return Index < ItemCount() ? FItems[static_cast<size_t>(Index)].get() : nullptr;
}

// Leaves the handle open, so the device itself stays usable. Pointers to its lines and controls
// are dead afterwards.
void TMixerDev::Clear() {
  FItems.clear();
  FCtrls.clear();
}

// Gives the first line of that type at or after Start; a negative Start counts as 0. Passing the
// last hit's index plus 1 continues the search.
TMixerItem* TMixerDev::FindItem(TMixerLineType LineType, int Start) {
  for (int I = std::max(Start, 0); I < ItemCount(); ++I)
    if (FItems[static_cast<size_t>(I)]->LineType == LineType)
      return FItems[static_cast<size_t>(I)].get();
  return nullptr;
}

int TMixerDev::IndexOfItem(TMixerItem* Item) const {
  for (size_t I = 0; I < FItems.size(); ++I)
    if (FItems[I].get() == Item) return static_cast<int>(I);
  return -1;
}

// Frees the line and shifts later ones down by one, so stored line indexes go stale. Other lines
// may still name it as their Destination; ScanDestination checks for that before it removes a
// destination. Returns the old index, or -1 when the line is not in the list.
int TMixerDev::RemoveItem(TMixerItem* Item) {
  const int Index = IndexOfItem(Item);
  if (Index >= 0) FItems.erase(FItems.begin() + Index);
  return Index;
}

TMixerItem* TMixerDev::AddItem(const TMixerLine& Line, TMixerItem* Destination, int DestIndex,
                               TMixerOptions Options) {
  // Growing the list moves only the owning pointers, not the lines, so the pointer returned for an
  // earlier line stays valid.
  if (FItems.size() == FItems.capacity()) FItems.reserve(FItems.size() + 4);
  FItems.push_back(Mixer->CreateItem(this, Line, Destination, DestIndex, Options));
  return FItems.back().get();
}

// Returns the index of the new control, which the scan keeps as FirstCtrl for a line's first one.
// All controls of a line must be added in one run, because FindCtrl stops at the first control of
// another line.
int TMixerDev::AddCtrl(const TMixerControl& Control, TMixerOptions Options, TMixerItem* Item) {
  if (FCtrls.size() == FCtrls.capacity()) FCtrls.reserve(FCtrls.size() + 8);
  FCtrls.push_back(Mixer->CreateCtrl(Item, Control, Options));
  return CtrlCount() - 1;
}

// Null tells DoControlChange that the message concerns a control the scan did not keep.
TMixerCtrl* TMixerDev::FindCtrlByID(uint32_t ControlID) const {
  for (const auto& C : FCtrls)
    if (C->ControlID == ControlID) return C.get();
  return nullptr;
}

TMixerItem* TMixerDev::FindItemByLineID(uint32_t LineID) const {
  for (const auto& I : FItems)
    if (I->LineID == LineID) return I.get();
  return nullptr;
}
