#pragma once
#include "platform/QtPlatform.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class TCornerGuard;

// The desktop on X11: pointer and key state from the X server, input and
// warps anywhere on the desktop through its extensions. The queries go over
// a connection of our own, so that they never wake Qt's event reader thread.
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
  struct TConnection {
    void* Connection;  // xcb_connection_t*, owned by the platform made with it
    uint32_t Root;
  };
  static std::optional<TConnection> Connect();
  explicit TX11Platform(TConnection Own);
  TPointerState QueryPointer() override;
  TKeySet QueryKeys() override;

 private:
  // Looks up the keycodes of the keys hidden mode asks for.
  void ResolveKeycodes();
  TConnection Own;
  std::unique_ptr<TCornerGuard> Guard;
  // Keycodes bound to each virtual key, learnt at start and again after the
  // keyboard mapping changes.
  std::array<std::vector<int>, 256> Keycodes;
};
