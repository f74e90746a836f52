// Corner docking: the panel sits at 0 × 0 in a top corner of the primary
// screen; resting the cursor on the corner pixel for longer than ShowCount
// opens it, and once the cursor has been outside the region the open panel
// covers for longer than HideCount it shrinks back. Elapsed times are
// unsigned 32-bit differences of the tick count, so its wrap is harmless.
#include "app/Unit_Main.h"
#include "platform/Platform.h"
#include "platform/TTimer.h"

#include <QAction>

bool TForm_murelMain::AlwaysShow() const { return PopUp_AlwaysShow->isChecked(); }

void TForm_murelMain::CornerStep() {
  TPlatform& Desk = Platform();
  const QPoint P = Desk.GetCursorPos();
  // Right edge R: the first column outside the primary screen.
  const auto RightEdge = [&Desk] {
    const QRect Screen = Desk.ScreenRect();
    return Screen.x() + Screen.width();
  };
  bool InCorner = true;
  if (Settings.WindowPos) {
    if (P.x() > PanelWidth) InCorner = false;
    if (P.y() > PanelHeight) InCorner = false;
  } else {
    if (P.x() < RightEdge() - PanelWidth) InCorner = false;
    if (P.y() > PanelHeight) InCorner = false;
  }
  Quiet.RefreshedAway = Quiet.RefreshedInside = false;
  if (AlwaysShow()) {
    SetBounds(Left(), Top(), PanelWidth, PanelHeight);
    return;
  }
  if (InCorner) {
    Quiet.RefreshedInside = true;
    LastInsideTick = Desk.GetTickCount();
    Timer_Hide->SetEnabled(false);
  }
  HotSpot.setY(0);
  int NewLeft = 0;
  if (Settings.WindowPos) {
    HotSpot.setX(0);
  } else {
    const int R = RightEdge();
    NewLeft = R - PanelWidth;
    HotSpot.setX(R - 1);
  }
  SetBounds(NewLeft, 0, Width(), Height());
  if (P == HotSpot) {
    Timer_Show->SetEnabled(true);
  } else {
    Quiet.RefreshedAway = true;
    LastAwayTick = Desk.GetTickCount();
    Timer_Show->SetEnabled(false);
  }
  if (PanelOpen) {
    if (InCorner) {
      SetBounds(Left(), Top(), PanelWidth, PanelHeight);
      Timer_Hide->SetEnabled(false);
    } else {
      Timer_Hide->SetEnabled(true);
    }
  }
}

void TForm_murelMain::Timer_ShowTimer() {
  if (Platform().GetTickCount() - LastAwayTick > Settings.ShowCount) {
    BringToTop();
    PanelOpen = true;
    Timer_Show->SetEnabled(false);
  }
}

void TForm_murelMain::Timer_HideTimer() {
  if (Platform().GetTickCount() - LastInsideTick > Settings.HideCount) {
    SetBounds(Left(), Top(), 0, 0);
    PanelOpen = false;
    Timer_Hide->SetEnabled(false);
  }
}

void TForm_murelMain::PopUp_AlwaysShowClick() {
  PopUp_AlwaysShow->setChecked(!PopUp_AlwaysShow->isChecked());
  if (AlwaysShow()) {
    SavedLeft = Left();
    SavedTop = Top();
    return;
  }
  SetBounds(SavedLeft, SavedTop, PanelWidth, PanelHeight);
  BringToTop();
  Timer_Hide->SetEnabled(true);
}

// Edge snapping: within 19 pixels of the screen's left or top edge, or of
// the work area's right or bottom edge, the panel lands on that edge.
QPoint TForm_murelMain::PositionChanging(QPoint Proposed) {
  const QRect Work = Platform().WorkArea();
  const int Rx = Work.x() + Work.width() - Width();
  const int By = Work.y() + Work.height() - Height();
  int X = Proposed.x();
  int Y = Proposed.y();
  if (-20 < X && X < 20) X = 0;
  if (-20 < Y && Y < 20) Y = 0;
  if (Rx - 20 < X && X < Rx + 20) X = Rx;
  if (By - 20 < Y && Y < By + 20) Y = By;
  return {X, Y};
}

bool TForm_murelMain::DragByBackground() {
  return AlwaysShow() && Platform().IsLeftButtonDown();
}
