#pragma once
#include "platform/Platform.h"

#include <chrono>

// What every desktop backend shares: the clock and the screens from Qt, and
// the pointer as Qt knows it. Alone it serves where no backend applies
// (offscreen, an unknown Qt platform): keys other than the modifiers then
// read as up.
class TQtPlatform : public TPlatform {
 public:
  TQtPlatform();
  ~TQtPlatform() override;
  TQtPlatform(const TQtPlatform&) = delete;
  TQtPlatform& operator=(const TQtPlatform&) = delete;
  uint32_t GetTickCount() override;
  QRect ScreenRect() override;
  QRect WorkArea() override;

 protected:
  TPointerState QueryPointer() override;
  TKeySet QueryKeys() override { return {}; }
  bool SnapshotStale() override;

 private:
  std::chrono::steady_clock::time_point SnapshotAt{};
};
