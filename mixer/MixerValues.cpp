// Typed access to a control's values: the kind and the caller's buffer are
// checked before the device is asked; a read clears the whole buffer first.
#include "mixer/Mixers.h"

#include <cstring>

// A line with no Destination, such as a destination line itself, answers with its own type.
TMixerLineType TMixerItem::GetDestLineType() {
  return Destination ? Destination->LineType : LineType;
}

// Start counts from the line's own first control, not from the start of the device's list: with
// FirstCtrl 3 and Start 1 the search begins at index 4. A line without controls has FirstCtrl -1
// and gives null.
TMixerCtrl* TMixerItem::FindCtrl(TMixerControlTypes Types, int Start) {
  if (FirstCtrl < 0 || Start < 0) return nullptr;
  for (int I = FirstCtrl + Start; I < Dev->CtrlCount(); ++I) {
    TMixerCtrl* Ctrl = Dev->Ctrls(I);
    // The controls of a line lie side by side, so the first one of another line ends the search.
    // This also stops a Start beyond the line's last control.
    if (Ctrl->Item != this) break;
    if (Types.Contains(Ctrl->ControlType)) return Ctrl;
  }
  return nullptr;
}

TMixerCtrl* TMixerItem::VolumeCtrl() { return FindCtrl({ctVolume}, 0); }
TMixerCtrl* TMixerItem::MuteCtrl() { return FindCtrl({ctMute}, 0); }
bool TMixerItem::HasVolume() { return VolumeCtrl() != nullptr; }
bool TMixerItem::HasMute() { return MuteCtrl() != nullptr; }

// How many elements a caller's buffer needs. A non-uniform control with 5 items on a 2-channel
// line needs 2 * 5 = 10. The scan marks mute controls uniform, so a plain mute needs 1 whatever
// the channel count.
uint32_t TMixerItem::GetValueCount(TMixerCtrl* Ctrl) {
  const uint32_t ChannelFactor = Ctrl->Flags.Contains(cfUniform) ? 1 : Channels;
  const uint32_t ItemFactor = Ctrl->Flags.Contains(cfMultiple) ? Ctrl->MultipleItems : 1;
  return ChannelFactor * ItemFactor;
}

uint32_t TMixerItem::PrepareDetails(TMixerCtrl* Ctrl, TMixerControlDetails& Request) {
  // The channel count comes from this line, so a control of another line would get a wrong
  // request. CheckMixerResult throws here, and nothing below runs.
  if (Ctrl->Item != this) CheckMixerResult(MMSYSERR_INVALPARAM, true, Ctrl);
  Request = TMixerControlDetails{};
  Request.dwControlID = Ctrl->ControlID;
  Request.cChannels = Ctrl->Flags.Contains(cfUniform) ? 1 : Channels;
  // cMultipleItems stays 0 for a control without multiple items, as the driver interface expects.
  if (!Ctrl->Flags.Contains(cfMultiple)) return Request.cChannels;
  Request.cMultipleItems = Ctrl->MultipleItems;
  return Request.cChannels * Request.cMultipleItems;
}

// Shared path of the typed getters and setters. Each failure leaves as an EMixerError naming the
// control, so a normal return means the driver reported success.
void TMixerItem::Transfer(TMixerCtrl* Ctrl, TMixerDetailsKind Kind, bool Write, void* Buffer,
                          size_t Count, size_t ElementSize) {
  if (!DetailsKindsOf(Ctrl->ControlType).Contains(Kind))
    CheckMixerResult(MMSYSERR_INVALPARAM, true, Ctrl);
  TMixerControlDetails Request;
  const uint32_t N = PrepareDetails(Ctrl, Request);
  // A larger buffer is accepted. With N = 2 and Count = 4, a read of 4-byte values clears all 16
  // bytes but asks the driver for two values.
  if (N > Count) CheckMixerResult(MMSYSERR_INVALPARAM, true, Ctrl);
  // Comes after the checks, so a refused call leaves the buffer untouched, while a read that fails
  // in the driver has already lost the old contents.
  if (!Write && Count > 0) std::memset(Buffer, 0, Count * ElementSize);
  // Tells the driver the size of one value: 4 bytes for numbers and booleans, 72 for list texts.
  Request.cbDetails = static_cast<uint32_t>(ElementSize);
  Request.paDetails = Buffer;
  TMixerDriver* Driver = Dev->Mixer->Driver();
  const TMMResult Result =
      Write ? Driver->SetControlDetails(Dev->Handle, Request)
            : Driver->GetControlDetails(Dev->Handle, Request,
                                        Kind == dkListText ? MIXER_GETCONTROLDETAILSF_LISTTEXT
                                                           : MIXER_GETCONTROLDETAILSF_VALUE);
  CheckMixerResult(Result, true, Ctrl);
}

// The span's size is in elements, not bytes, and each boolean takes a full 32-bit integer.
void TMixerItem::GetBooleanValues(TMixerCtrl* Ctrl, std::span<int32_t> Values) {
  Transfer(Ctrl, dkBoolean, false, Values.data(), Values.size(), sizeof(int32_t));
}
void TMixerItem::SetBooleanValues(TMixerCtrl* Ctrl, std::span<int32_t> Values) {
  Transfer(Ctrl, dkBoolean, true, Values.data(), Values.size(), sizeof(int32_t));
}
void TMixerItem::GetSignedValues(TMixerCtrl* Ctrl, std::span<int32_t> Values) {
  Transfer(Ctrl, dkSigned, false, Values.data(), Values.size(), sizeof(int32_t));
}
void TMixerItem::SetSignedValues(TMixerCtrl* Ctrl, std::span<int32_t> Values) {
  Transfer(Ctrl, dkSigned, true, Values.data(), Values.size(), sizeof(int32_t));
}
void TMixerItem::GetUnsignedValues(TMixerCtrl* Ctrl, std::span<uint32_t> Values) {
  Transfer(Ctrl, dkUnsigned, false, Values.data(), Values.size(), sizeof(uint32_t));
}
// A volume control that is not uniform on a 2-channel line needs at least two values here, one per
// channel; a shorter span throws before anything is written.
void TMixerItem::SetUnsignedValues(TMixerCtrl* Ctrl, std::span<uint32_t> Values) {
  Transfer(Ctrl, dkUnsigned, true, Values.data(), Values.size(), sizeof(uint32_t));
}
// Works only for equalizer, mixer, mux and the two select types, the ones whose kinds include
// dkListText.
void TMixerItem::GetListTexts(TMixerCtrl* Ctrl, std::span<TMixerListText> Values) {
  Transfer(Ctrl, dkListText, false, Values.data(), Values.size(), sizeof(TMixerListText));
}

void TMixerItem::SetListTexts(TMixerCtrl* Ctrl, std::span<TMixerListText> Values) {
  if (!DetailsKindsOf(Ctrl->ControlType).Contains(dkListText))
    CheckMixerResult(MMSYSERR_INVALPARAM, true, Ctrl);
  if (!Values.empty()) std::memset(Values.data(), 0, Values.size_bytes());
}
