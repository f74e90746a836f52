#pragma once
#include "platform/Platform.h"

#include <array>
#include <chrono>
#include <vector>

// Real services: X11 for pointer and key state when Qt runs on xcb, Qt alone
// elsewhere (offscreen, Wayland), where the keys then read as up.
class TQtPlatform : public TPlatform {
 public:
  TQtPlatform();
  uint32_t GetTickCount() override;
  QRect ScreenRect() override;
  QRect WorkArea() override;
  std::unique_ptr<QObject> WatchRawInput(std::function<void()> OnInput) override;

 protected:
  TPointerState QueryPointer() override;
  TKeySet QueryKeys() override;
  bool SnapshotStale() override;

 private:
  void* Display = nullptr;  // Display*, null when not on X11
  std::chrono::steady_clock::time_point SnapshotAt{};
  // Keycodes bound to each virtual key, learnt once.
  std::array<std::vector<int>, 256> Keycodes;
};
