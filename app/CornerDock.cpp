// Corner docking: the panel sits at 0 × 0 in a top corner of the primary
// screen; resting the cursor on the corner pixel for longer than ShowCount
// opens it, and once the cursor has been outside the region the open panel
// covers for longer than HideCount it shrinks back. Elapsed times are
// unsigned 32-bit differences of the tick count, so its wrap is harmless.
#include "app/CornerDock.h"
#include "forms/TForm.h"
#include "forms/TTimer.h"
#include "platform/Platform.h"
#include "settings/Settings.h"

TCornerDock::TCornerDock(TForm* Window, const TSettings& Settings, const int32_t& PanelWidth,
                         const int32_t& PanelHeight, std::function<bool()> AlwaysShow,
                         TTimer* Timer_Hide)
    : Timer_Show(new TTimer(Window, 10, false)),
      Window(Window),
      Settings(Settings),
      PanelWidth(PanelWidth),
      PanelHeight(PanelHeight),
      AlwaysShow(std::move(AlwaysShow)),
      Timer_Hide(Timer_Hide) {
  Timer_Show->OnTimer = [this] { Timer_ShowTimer(); };
  Timer_Hide->OnTimer = [this] { Timer_HideTimer(); };
}

void TCornerDock::CornerStep() {
  TPlatform& Desk = Platform();
  const QPoint P = Desk.GetCursorPos();
  // Both corners belong to the primary screen, wherever it sits among the
  // monitors; its right edge R is the first column outside it.
  const QRect Screen = Desk.ScreenRect();
  const int R = Screen.x() + Screen.width();
  bool InCorner = true;
  if (Settings.WindowPos) {
    if (P.x() > Screen.x() + PanelWidth) InCorner = false;
    if (P.y() > Screen.y() + PanelHeight) InCorner = false;
  } else {
    if (P.x() < R - PanelWidth) InCorner = false;
    if (P.y() > Screen.y() + PanelHeight) InCorner = false;
  }
  RefreshedAway = RefreshedInside = false;
  if (AlwaysShow()) {
    Window->SetHotSpot(std::nullopt);
    Window->SetBounds(Window->Left(), Window->Top(), PanelWidth, PanelHeight);
    return;
  }
  if (InCorner) {
    RefreshedInside = true;
    LastInsideTick = Desk.GetTickCount();
    Timer_Hide->SetEnabled(false);
  }
  FHotSpot.setY(Screen.y());
  int NewLeft = Screen.x();
  if (Settings.WindowPos) {
    FHotSpot.setX(Screen.x());
  } else {
    NewLeft = R - PanelWidth;
    FHotSpot.setX(R - 1);
  }
  Window->SetHotSpot(FHotSpot);
  Window->SetBounds(NewLeft, Screen.y(), Window->Width(), Window->Height());
  if (P == FHotSpot) {
    Timer_Show->SetEnabled(true);
  } else {
    RefreshedAway = true;
    LastAwayTick = Desk.GetTickCount();
    Timer_Show->SetEnabled(false);
  }
  if (FPanelOpen) {
    if (InCorner) {
      Window->SetBounds(Window->Left(), Window->Top(), PanelWidth, PanelHeight);
      Timer_Hide->SetEnabled(false);
    } else {
      Timer_Hide->SetEnabled(true);
    }
  }
}

void TCornerDock::Timer_ShowTimer() {
  if (Platform().GetTickCount() - LastAwayTick > Settings.ShowCount) {
    Window->BringToTop();
    FPanelOpen = true;
    Timer_Show->SetEnabled(false);
  }
}

void TCornerDock::Timer_HideTimer() {
  if (Platform().GetTickCount() - LastInsideTick > Settings.HideCount) {
    Window->SetBounds(Window->Left(), Window->Top(), 0, 0);
    FPanelOpen = false;
    Timer_Hide->SetEnabled(false);
  }
}

void TCornerDock::AlwaysShowChanged() {
  if (AlwaysShow()) {
    SavedLeft = Window->Left();
    SavedTop = Window->Top();
    return;
  }
  Window->SetBounds(SavedLeft, SavedTop, PanelWidth, PanelHeight);
  Window->BringToTop();
  Timer_Hide->SetEnabled(true);
}

void TCornerDock::SetSavedPos(int32_t Left, int32_t Top) {
  SavedLeft = Left;
  SavedTop = Top;
}

void TCornerDock::CatchUp(uint32_t At) {
  if (RefreshedAway) LastAwayTick = At;
  if (RefreshedInside) LastInsideTick = At;
}

bool TCornerDock::Pending() const { return Timer_Show->Enabled() || Timer_Hide->Enabled(); }

QPoint SnapToEdges(QPoint Proposed, QPoint Origin, QRect Work, QSize Size) {
  const int Rx = Work.x() + Work.width() - Size.width();
  const int By = Work.y() + Work.height() - Size.height();
  int X = Proposed.x();
  int Y = Proposed.y();
  if (-20 < X - Origin.x() && X - Origin.x() < 20) X = Origin.x();
  if (-20 < Y - Origin.y() && Y - Origin.y() < 20) Y = Origin.y();
  if (Rx - 20 < X && X < Rx + 20) X = Rx;
  if (By - 20 < Y && Y < By + 20) Y = By;
  return {X, Y};
}
