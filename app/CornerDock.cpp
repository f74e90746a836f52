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
  HotSpot.setY(Screen.y());
  int NewLeft = Screen.x();
  if (Settings.WindowPos) {
    HotSpot.setX(Screen.x());
  } else {
    NewLeft = R - PanelWidth;
    HotSpot.setX(R - 1);
  }
  SetBounds(NewLeft, Screen.y(), Width(), Height());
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

// Edge snapping: within 19 pixels of the primary screen's left or top edge,
// or of its work area's right or bottom edge, the panel lands on that edge.
QPoint TForm_murelMain::PositionChanging(QPoint Proposed) {
  TPlatform& Desk = Platform();
  const QPoint Origin = Desk.ScreenRect().topLeft();
  const QRect Work = Desk.WorkArea();
  const int Rx = Work.x() + Work.width() - Width();
  const int By = Work.y() + Work.height() - Height();
  int X = Proposed.x();
  int Y = Proposed.y();
  if (-20 < X - Origin.x() && X - Origin.x() < 20) X = Origin.x();
  if (-20 < Y - Origin.y() && Y - Origin.y() < 20) Y = Origin.y();
  if (Rx - 20 < X && X < Rx + 20) X = Rx;
  if (By - 20 < Y && Y < By + 20) Y = By;
  return {X, Y};
}

bool TForm_murelMain::DragByBackground() {
  return AlwaysShow() && Platform().IsLeftButtonDown();
}
