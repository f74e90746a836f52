// Quiescence: the 10 ms tick stops while the next tick could do nothing
// that this one did not, and starts again when something can change. What a
// tick does is left exactly as it is; only when it runs changes. Without a
// source of raw input (no X Input 2, or not on X11) the tick never sleeps;
// without a source of warps it polls the pointer every 250 ms while asleep.
#include "app/Unit_Main.h"
#include "indicator/Unit_VolumeView.h"
#include "platform/Platform.h"
#include "platform/TTimer.h"

#include <QLabel>

TTickInput TForm_murelMain::ReadTickInput() const {
  TPlatform& Desk = Platform();
  TTickInput Input;
  Input.Pointer.Pos = Desk.GetCursorPos();
  Input.Pointer.LeftDown = Desk.IsLeftButtonDown();
  Input.Pointer.Ctrl = Desk.IsKeyDown(VK_CONTROL);
  Input.Pointer.Shift = Desk.IsKeyDown(VK_SHIFT);
  Input.Pointer.Alt = Desk.IsKeyDown(VK_MENU);
  return Input;
}

TTickOutput TForm_murelMain::ReadTickOutput() const {
  TTickOutput Output;
  Output.Bounds = QRect(Left(), Top(), Width(), Height());
  Output.PanelOpen = PanelOpen;
  Output.Value = Label_VolVal->text();
  Output.Title = windowTitle();
  if (VolumeView) {
    Output.ViewBounds = QRect(VolumeView->Left(), VolumeView->Top(), VolumeView->Width(),
                              VolumeView->Height());
    Output.ViewShown = VolumeView->Shown();
    Output.ViewColor = VolumeView->Color();
  }
  return Output;
}

// An arrow held in an activation steps the volume on every tick; the mute
// key is left to a tick of its own too.
bool TForm_murelMain::KeysHeldInActivation() const {
  if (!Settings.HideMode || !HideActive) return false;
  TPlatform& Desk = Platform();
  return Desk.IsKeyDown(VK_UP) || Desk.IsKeyDown(VK_DOWN) || Desk.IsKeyDown(VK_M) ||
         Desk.IsKeyDown(VK_SUBTRACT);
}

void TForm_murelMain::AfterTick() {
  if (!RawInput || !Timer1->Enabled()) return;
  const TTickInput Input = ReadTickInput();
  const TTickOutput Output = ReadTickOutput();
  const bool Same = Quiet.HaveLast && Input == Quiet.LastInput && Output == Quiet.LastOutput;
  Quiet.LastInput = Input;
  Quiet.LastOutput = Output;
  Quiet.HaveLast = true;
  if (!Same || Timer_Show->Enabled() || Timer_Hide->Enabled() || KeysHeldInActivation()) return;
  Quiet.Asleep = true;
  Timer1->SetEnabled(false);
  Timer_Wake->SetEnabled(!Warps);
}

void TForm_murelMain::Wake() {
  if (!Quiet.Asleep || FClosed) return;
  Quiet.Asleep = false;
  Quiet.HaveLast = false;
  Timer_Wake->SetEnabled(false);
  // The ticks skipped would have refreshed these; the last of them would
  // have been at a whole number of intervals after the last tick that ran.
  const uint32_t Interval = static_cast<uint32_t>(Timer1->Interval());
  const uint32_t Skipped = (Platform().GetTickCount() - Quiet.LastTickAt) / Interval * Interval;
  if (Skipped > 0) {
    if (Quiet.RefreshedAway) LastAwayTick = Quiet.LastTickAt + Skipped;
    if (Quiet.RefreshedInside) LastInsideTick = Quiet.LastTickAt + Skipped;
  }
  Timer1->SetEnabled(true);
}

void TForm_murelMain::Timer_WakeTimer() {
  // A warp moves the pointer without a raw event.
  if (!(ReadTickInput() == Quiet.LastInput)) Wake();
}
