// The panel's 10 ms tick: hidden mode, meter tracking, then the corner step.
// The tick sleeps while TQuiescence finds that the next one could change
// nothing. Without a source of raw input (no X Input 2, or not on X11) it
// never sleeps; without a source of warps the pointer is polled every 250 ms
// while it does.
#include "app/Unit_Main.h"
#include "dialog/Unit_Setting.h"
#include "forms/TTimer.h"
#include "indicator/Unit_VolumeView.h"
#include "mixer/Mixers.h"
#include "platform/Platform.h"
#include "support/Log.h"

#include <QLabel>
#include <QMenu>

#include <malloc.h>

#include <utility>

void TForm_murelMain::Timer1Timer() {
  if (FClosed) return;
  const auto Step = [this](void (TForm_murelMain::*Action)()) {
    try {
      (this->*Action)();
    } catch (const std::exception& Error) {
      ReportTickError(Error);
    }
  };
  Quiet.TickStarted(Platform().GetTickCount());
  // A change of the settings wakes the tick, which passes it on here.
  Platform().WatchHiddenMode(Settings.HideMode ? std::optional<THiddenKeys>(THiddenKeys{
                                                     Settings.UseShift, Settings.UseAlt})
                                               : std::nullopt);
  if (Settings.HideMode) Step(&TForm_murelMain::HideModeTick);
  Step(&TForm_murelMain::MeterTracking);
  FDock->CornerStep();
  AfterTick();
}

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
  Output.PanelOpen = PanelOpen();
  Output.Value = Label_VolVal->text();
  Output.Title = windowTitle();
  if (VolumeView) {
    Output.ViewBounds =
        QRect(VolumeView->Left(), VolumeView->Top(), VolumeView->Width(), VolumeView->Height());
    Output.ViewShown = VolumeView->Shown();
    Output.ViewColor = VolumeView->Color();
  }
  return Output;
}

void TForm_murelMain::AfterTick() {
  if (!RawInput || !Timer1->Enabled()) return;
  const TTickInput Input = ReadTickInput();
  const TTickOutput Output = ReadTickOutput();
  if (!Quiet.SameAsLast(Input, Output) || FDock->Pending() ||
      // An arrow held in an activation steps the volume on every tick; the
      // mute key is left to a tick of its own too.
      (Settings.HideMode && FHideMode.KeysHeld()))
    return;
  // From here nothing changes until new input: the end-to-end tests wait for
  // this line before they look for what a move must not have caused.
  qCDebug(lcInput).noquote() << QStringLiteral("tick asleep, pointer at %1,%2")
                                    .arg(Input.Pointer.Pos.x())
                                    .arg(Input.Pointer.Pos.y());
  Quiet.Sleep();
  Timer1->SetEnabled(false);
  Timer_Wake->SetEnabled(!Warps);
}

void TForm_murelMain::Resume() {
  Timer_Wake->SetEnabled(false);
  // The ticks skipped would have refreshed the corner's tick counts.
  const auto Interval = static_cast<uint32_t>(Timer1->Interval());
  if (const auto At = Quiet.LastSkippedTick(Platform().GetTickCount(), Interval))
    FDock->CatchUp(*At);
  Timer1->SetEnabled(true);
}

// What the change showed is no work of the tick's, and the pointer is where
// the last tick found it: whatever moves it wakes the tick (unless a warp
// cannot be heard of). So the desktop is not asked, and the tick sleeps again
// at once unless it changes something itself.
void TForm_murelMain::WakeForChange() {
  if (FClosed || !Asleep()) return;
  Quiet.Resume(ReadTickOutput());
  if (Warps) Platform().AssumePointer(Quiet.LastInput().Pointer);
  Resume();
}

void TForm_murelMain::Wake() {
  if (FClosed || !Quiet.Wake()) return;
  Resume();
  // The pointer that woke the tick may rest on the meter: the volume follows
  // it now rather than an interval later. Only the meter, which reads a
  // position, not a motion: hidden mode and the corner keep their cadence.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!FClosed) RunHandler([this] { MeterTracking(); });
      },
      Qt::QueuedConnection);
}

void TForm_murelMain::Timer_WakeTimer() {
  // A warp moves the pointer without a raw event.
  if (!(ReadTickInput() == Quiet.LastInput())) Wake();
}

void TForm_murelMain::BoundsChanged() {
  Wake();
  // The size, not PanelOpen(): the dock sets its state after the bounds.
  const bool Shown = Width() > 0 && Height() > 0;
  if (std::exchange(PanelWasShown, Shown) && !Shown) PopupClosed();
}

void TForm_murelMain::PopupClosed() {
  Timer_Release->SetEnabled(false);
  Timer_Release->SetEnabled(true);
}

void TForm_murelMain::Timer_ReleaseTimer() {
  Timer_Release->SetEnabled(false);
  if (PanelOpen() || PopupMenu1->isVisible() || (Form_Setting && Form_Setting->isVisible())) return;
  if (!PanelWasShown) FSkin->ForgetDrawnPictures();
  malloc_trim(0);
}

void TForm_murelMain::HideModeTick() {
  setWindowTitle(QString::number(Mixer1->GetMasterVolume()));
  FHideMode.HideModeTick(Settings, *Mixer1, VolumeView);
}
