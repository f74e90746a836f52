#pragma once
#include "platform/Platform.h"

#include <chrono>
#include <cstdint>

// Real services: X11 for pointer and key state when Qt runs on xcb, Qt alone
// elsewhere (offscreen, Wayland), where key state then reads as all up.
class TQtPlatform final : public TPlatform {
 public:
  TQtPlatform();
  QPoint GetCursorPos() override;
  bool IsKeyDown(int VirtualKey) override;
  bool IsLeftButtonDown() override;
  uint32_t GetTickCount() override;
  QRect ScreenRect() override;
  QRect WorkArea() override;

 private:
  // One tick reads the pointer and keys several times; a snapshot younger
  // than a millisecond answers them all with one X round trip.
  void RefreshPointer();
  void RefreshKeymap();
  struct TPointer {
    std::chrono::steady_clock::time_point At{};
    QPoint Pos;
    bool LeftDown = false;
  } Pointer;
  std::chrono::steady_clock::time_point KeymapAt{};
  char Keymap[32] = {};
  void* Display = nullptr;  // Display*, null when not on X11
};
