#pragma once
// Corner docking: the panel waits at 0 × 0 in a top corner of the primary
// screen and opens when the cursor rests on the corner pixel.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <vector>

struct TSettings;
class TForm;
class TTimer;

// Edge snapping: within 19 pixels of the primary screen's left or top edge
// (Origin), or of its work area's right or bottom edge, a window of Size
// moved to Proposed lands on that edge.
QPoint SnapToEdges(QPoint Proposed, QPoint Origin, QRect Work, QSize Size);

// Where a window of Size at Pos goes to lie wholly on one of Screens: the
// one it overlaps most, else the nearest; one larger than its screen keeps
// its top-left corner on it. No screens: Pos.
QPoint KeepOnScreen(QPoint Pos, QSize Size, const std::vector<QRect>& Screens);

class TCornerDock {
 public:
  // Window is the panel, PanelWidth × PanelHeight its full size and
  // AlwaysShow its mode; Timer_Hide belongs to the panel, which the settings
  // dialog may start too.
  TCornerDock(TForm* Window, const TSettings& Settings, const int32_t& PanelWidth,
              const int32_t& PanelHeight, std::function<bool()> AlwaysShow, TTimer* Timer_Hide);

  TTimer* const Timer_Show;
  // The corner step of the tick.
  void CornerStep();
  // The always-show mode has just been switched.
  void AlwaysShowChanged();
  // The position from which always-show mode starts, as read at start.
  void SetSavedPos(int32_t Left, int32_t Top);
  // A tick slept through; the corner step would have refreshed its tick
  // counts up to At.
  void CatchUp(uint32_t At);
  // A delay runs, so the tick must not sleep.
  bool Pending() const;

  bool PanelOpen() const { return FPanelOpen; }
  QPoint HotSpot() const { return FHotSpot; }

 private:
  void Timer_ShowTimer();
  void Timer_HideTimer();
  TForm* const Window;
  const TSettings& Settings;
  const int32_t& PanelWidth;
  const int32_t& PanelHeight;
  const std::function<bool()> AlwaysShow;
  TTimer* const Timer_Hide;
  bool FPanelOpen = false;
  int32_t SavedLeft = 0;
  int32_t SavedTop = 0;
  uint32_t LastInsideTick = 0;
  uint32_t LastAwayTick = 0;
  QPoint FHotSpot;
  // Whether the last corner step refreshed LastAwayTick / LastInsideTick.
  bool RefreshedAway = false;
  bool RefreshedInside = false;
};
