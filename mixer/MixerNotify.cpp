// Change messages of the opened devices reach the own window (or the user's
// CallbackWnd) through the event loop and become OnControlChange and
// OnLineChange, a device's loss OnDeviceGone and the driver's news of a
// device OnDeviceFound; messages about anything outside the model are
// dropped.
#include "mixer/Mixers.h"

TMixerWindow* TMixer::GetCallbackWnd() {
  if (CallbackWnd) {
    // The driver may post from its own thread: it lets go first.
    if (FWindow) FDriver->WatchDevices(nullptr);
    FWindow.reset();
    return CallbackWnd;
  }
  if (!FWindow) {
    FWindow = std::make_unique<TMixerWindow>();
    FWindow->OnMessage = [this](uint32_t Msg, uintptr_t WParam, uintptr_t LParam) {
      WndProc(Msg, WParam, LParam);
    };
  }
  return FWindow.get();
}

intptr_t TMixer::WndProc(uint32_t Msg, uintptr_t WParam, uintptr_t LParam) {
  switch (Msg) {
    case MM_MIXM_LINE_CHANGE:
      DoLineChange(WParam, static_cast<uint32_t>(LParam));
      break;
    case MM_MIXM_CONTROL_CHANGE:
      DoControlChange(WParam, static_cast<uint32_t>(LParam));
      break;
    case MM_MIXM_DEVICE_GONE:
      DoDeviceGone(WParam);
      break;
    case MM_MIXM_DEVICE_FOUND:
      DoDeviceFound();
      break;
    default:
      break;
  }
  return 0;
}

void TMixer::DoControlChange(HMIXER Handle, uint32_t ControlID) {
  if (!OnControlChange) return;
  TMixerDev* Dev = FindDevByHandle(Handle);
  if (!Dev) return;
  TMixerCtrl* Ctrl = Dev->FindCtrlByID(ControlID);
  if (!Ctrl || !Ctrl->Item) return;
  OnControlChange(this, Dev, Ctrl->Item, Ctrl);
}

void TMixer::DoLineChange(HMIXER Handle, uint32_t LineID) {
  if (!OnLineChange) return;
  TMixerDev* Dev = FindDevByHandle(Handle);
  if (!Dev) return;
  TMixerItem* Item = Dev->FindItemByLineID(LineID);
  if (!Item) return;
  OnLineChange(this, Dev, Item);
}

void TMixer::DoDeviceGone(HMIXER Handle) {
  if (!OnDeviceGone) return;
  TMixerDev* Dev = FindDevByHandle(Handle);
  if (!Dev) return;
  OnDeviceGone(this, Dev);
}

void TMixer::DoDeviceFound() {
  if (OnDeviceFound) OnDeviceFound(this);
}
