#pragma once
// A window manager may keep an input-only window of its own on a screen
// corner and react to the pointer entering it: KWin's screen edges push the
// pointer back off the corner pixel and, held there, open an effect over
// everything. Where such a window covers the hot spot, an input-only window
// of ours sits above it, so the corner pixel stays the program's: the
// pointer rests there, and the window manager's own action for that corner
// is given up while the program holds it. Where nothing covers the hot spot
// (most window managers), no window of ours is shown.
#include <QObject>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TX11Connection;

// Over the backend's connection, which must outlive the guard.
class TCornerGuard : public QObject {
 public:
  explicit TCornerGuard(TX11Connection& Connection);
  ~TCornerGuard() override;
  TCornerGuard(const TCornerGuard&) = delete;
  TCornerGuard& operator=(const TCornerGuard&) = delete;

  // The hot spot in logical pixels; none lets the corner go.
  void SetHotSpot(std::optional<QPoint> Logical);
  // Whether our window now holds the corner.
  bool Holding() const { return Mapped; }

 private:
  void Rescan();
  void Raise();
  void QueueRescan();

  TX11Connection& Connection;
  uint32_t Window = 0;
  bool Mapped = false;
  // The device pixels of the hot spot.
  std::optional<QRect> Spot;
  // The other clients' input-only windows that cover it.
  std::vector<uint32_t> Covering;
  bool RescanQueued = false;
  // What the events read together asked for.
  bool Raised = false;
  bool Changed = false;
  int Listener = 0;
};
