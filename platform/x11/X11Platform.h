#pragma once
#include "platform/QtPlatform.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class TCornerGuard;
class TX11Connection;

// The desktop on X11: pointer and key state from the X server, input and
// warps anywhere on the desktop through its extensions. The queries, the
// watches and the corner guard share one connection of our own
// (TX11Connection), so that they never wake Qt's event reader thread; the
// watches and the guard it makes must not outlive it.
class TX11Platform : public TQtPlatform {
 public:
  // Null when Qt does not run on X11 or the server refuses a connection.
  static std::unique_ptr<TX11Platform> Create();
  ~TX11Platform() override;
  std::unique_ptr<QObject> WatchRawInput(std::function<void()> OnInput) override;
  std::unique_ptr<QObject> WatchWarps(std::function<void()> OnWarp) override;
  void HoldCorner(std::optional<QPoint> HotSpot) override;
  void KeepOffTaskbar(QWindow* Window) override;

 protected:
  // Null when Qt does not run on X11 or the server refuses a connection.
  static std::unique_ptr<TX11Connection> Connect();
  explicit TX11Platform(std::unique_ptr<TX11Connection> Own);
  TPointerState QueryPointer() override;
  TKeySet QueryKeys() override;

 private:
  // Looks up the keycodes of the keys hidden mode asks for.
  void ResolveKeycodes();
  const std::unique_ptr<TX11Connection> Own;
  std::unique_ptr<TCornerGuard> Guard;
  // Keycodes bound to each virtual key, learnt at start and again after the
  // keyboard mapping changes.
  std::array<std::vector<int>, 256> Keycodes;
};
