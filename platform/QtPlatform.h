#pragma once
#include "platform/Platform.h"

#include <array>
#include <chrono>
#include <vector>

// Real services: X11 for pointer and key state when Qt runs on xcb, Qt alone
// elsewhere (offscreen, Wayland), where the keys then read as up. The queries
// go over a connection of our own, so that they never wake Qt's event
// reader thread.
class TQtPlatform : public TPlatform {
 public:
  TQtPlatform();
  ~TQtPlatform() override;
  TQtPlatform(const TQtPlatform&) = delete;
  TQtPlatform& operator=(const TQtPlatform&) = delete;
  uint32_t GetTickCount() override;
  QRect ScreenRect() override;
  QRect WorkArea() override;
  std::unique_ptr<QObject> WatchRawInput(std::function<void()> OnInput) override;
  std::unique_ptr<QObject> WatchWarps(std::function<void()> OnWarp) override;

 protected:
  TPointerState QueryPointer() override;
  TKeySet QueryKeys() override;
  bool SnapshotStale() override;

 private:
  void* Connection = nullptr;  // xcb_connection_t*, null when not on X11
  uint32_t Root = 0;
  std::chrono::steady_clock::time_point SnapshotAt{};
  // Looks up the keycodes of the keys hidden mode asks for.
  void ResolveKeycodes();
  // Keycodes bound to each virtual key, learnt at start and again after
  // the keyboard mapping changes.
  std::array<std::vector<int>, 256> Keycodes;
};
