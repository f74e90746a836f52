/*
 * Holds a desktop's input state in plain fields that a test changes and the code under test reads
 * back. Each change of cursor, key, button, device or clock marks the snapshot stale before any
 * handler runs, so a handler that reads input at once sees the new state. Constructing the fake
 * installs it as the platform and destroying it clears that.
 */
#include "fakes/FakePlatform.h"

TFakePlatform::TFakePlatform() { SetPlatform(this); }

TFakePlatform::~TFakePlatform() { SetPlatform(nullptr); }

void TFakePlatform::SetCursor(QPoint Pos) {
  // Compared before MoveTo overwrites Cursor: setting the same place again marks the snapshot
  // stale but raises no raw event.
  const bool Moved = Pos != Cursor;
  MoveTo(Pos);
  if (Moved) RawEvent();
}

void TFakePlatform::Warp(QPoint Pos) {
  MoveTo(Pos);
  if (OnWarp) OnWarp();
}

void TFakePlatform::MoveTo(QPoint Pos) {
  Cursor = Pos;
  Changed = true;
}

void TFakePlatform::Press(int VirtualKey) {
  // The mask keeps the index within 0 to 255, so 0x111 would set key 0x11.
  Keys.set(static_cast<size_t>(VirtualKey & 0xFF));
  Changed = true;
  RawEvent();
}

void TFakePlatform::Release(int VirtualKey) {
  Keys.reset(static_cast<size_t>(VirtualKey & 0xFF));
  Changed = true;
  RawEvent();
}

void TFakePlatform::ReleaseAll() {
  Keys.reset();
  LeftDown = false;
  Changed = true;
  RawEvent();
}

void TFakePlatform::SetLeftButton(bool Down) {
  LeftDown = Down;
  Changed = true;
  RawEvent();
}

void TFakePlatform::RawEvent() {
  if (OnRawInput) OnRawInput();
}

std::unique_ptr<QObject> TFakePlatform::Watch(std::function<void()>& Slot,
                                              std::function<void()> Handler) {
  Slot = std::move(Handler);
  auto Watch = std::make_unique<QObject>();
  // Destroying the returned object empties the slot through a reference, so it must go before the
  // fake does.
  QObject::connect(Watch.get(), &QObject::destroyed, [&Slot] { Slot = nullptr; });
  return Watch;
}

std::unique_ptr<QObject> TFakePlatform::WatchRawInput(std::function<void()> OnInput) {
  return RawInputAvailable ? Watch(OnRawInput, std::move(OnInput)) : nullptr;
}

std::unique_ptr<QObject> TFakePlatform::WatchWarps(std::function<void()> Handler) {
  return WarpsAvailable ? Watch(OnWarp, std::move(Handler)) : nullptr;
}

void TFakePlatform::SetTick(uint32_t Value) {
  Tick = Value;
  Changed = true;
}

void TFakePlatform::SetScreen(QRect NewScreen, QRect NewWork) {
  Screen = NewScreen;
  Work = NewWork;
}

TPointerState TFakePlatform::QueryPointer() {
  TPointerState State;
  State.Pos = Cursor;
  State.LeftDown = LeftDown;
  // With devices in use the modifiers come from them, while position and button stay scripted.
  const TKeySet Held = QueryKeys();
  State.Ctrl = Held.test(VK_CONTROL);
  State.Shift = Held.test(VK_SHIFT);
  State.Alt = Held.test(VK_MENU);
  return State;
}

void TFakePlatform::UseDevices(const TDeviceInput* Input, QPoint Place) {
  Devices = Input;
  DevicePlace = Place;
  DevicesChanged();
}

void TFakePlatform::DevicesChanged() {
  Changed = true;
  RawEvent();
}

QPoint TFakePlatform::TravelPos() { return Devices ? Devices->Travel() : GetCursorPos(); }

std::optional<QPoint> TFakePlatform::IndicatorPlace() {
  if (!Devices) return std::nullopt;
  return DevicePlace;
}

bool TFakePlatform::SnapshotStale() {
  // Asking clears the mark, so a second call returns false until something changes.
  const bool Stale = Changed;
  Changed = false;
  return Stale;
}
