#pragma once
// A scripted desktop: the test sets the cursor, the keys, the clock and the
// screen; the code under test reads them through Platform(). Installed for
// the fake's lifetime.
#include "platform/Platform.h"
#include "platform/input/DeviceInput.h"

#include <initializer_list>

class TFakePlatform final : public TPlatform {
 public:
  TFakePlatform();
  ~TFakePlatform() override;
  TFakePlatform(const TFakePlatform&) = delete;
  TFakePlatform& operator=(const TFakePlatform&) = delete;

  // Moves the cursor as the mouse does: raw input watchers hear of it.
  void SetCursor(QPoint Pos);
  void SetCursor(int X, int Y) { SetCursor(QPoint(X, Y)); }
  // Moves the cursor as a warp does: no raw event; warp watchers hear of it.
  void Warp(QPoint Pos);
  void Press(int VirtualKey);
  void Release(int VirtualKey);
  void ReleaseAll();
  void SetLeftButton(bool Down);
  // The button goes down without the snapshot taken so far going stale, as
  // between a snapshot and the press event it comes before.
  void SetLeftButtonUnseen(bool Down) { LeftDown = Down; }
  void SetTick(uint32_t Value);
  void Advance(uint32_t Milliseconds) { SetTick(Tick + Milliseconds); }
  void SetScreen(QRect Screen, QRect Work);

  uint32_t GetTickCount() override { return Tick; }
  std::unique_ptr<QObject> WatchRawInput(std::function<void()> OnInput) override;
  std::unique_ptr<QObject> WatchWarps(std::function<void()> OnWarp) override;
  // False: the desktop cannot report raw input, as off X11.
  bool RawInputAvailable = true;
  // False: the desktop cannot report warps, as an X server without RECORD.
  bool WarpsAvailable = true;
  // Keys and pointer travel read from input devices, as on Wayland: the
  // indicator stands at Place; null returns to the cursor and keys above.
  void UseDevices(const TDeviceInput* Input, QPoint Place);
  // The devices changed what they report.
  void DevicesChanged();
  QPoint TravelPos() override;
  std::optional<QPoint> IndicatorPlace() override;
  // False: keys and pointer are hidden, as on Wayland without the devices.
  bool SeesInput = true;
  bool SeesAllInput() const override { return SeesInput; }
  QRect ScreenRect() override { return Screen; }
  QRect WorkArea() override { return Work; }
  // The primary screen alone unless the test lists AllScreens.
  std::vector<QRect> Screens() override {
    return AllScreens.empty() ? std::vector{Screen} : AllScreens;
  }

  QPoint Cursor;
  uint32_t Tick = 1000;
  QRect Screen{0, 0, 1920, 1080};
  QRect Work{0, 0, 1920, 1040};
  std::vector<QRect> AllScreens;

 protected:
  TPointerState QueryPointer() override;
  TKeySet QueryKeys() override { return Devices ? Devices->Keys() : Keys; }
  // A snapshot holds until the script changes something.
  bool SnapshotStale() override;

 private:
  void RawEvent();
  void MoveTo(QPoint Pos);
  // A watch whose end clears the handler it was given.
  static std::unique_ptr<QObject> Watch(std::function<void()>& Slot, std::function<void()> Handler);
  TKeySet Keys;
  const TDeviceInput* Devices = nullptr;
  QPoint DevicePlace;
  bool LeftDown = false;
  bool Changed = true;
  std::function<void()> OnRawInput;
  std::function<void()> OnWarp;
};
