#include "fakes/FakePlatform.h"

TFakePlatform::TFakePlatform() { SetPlatform(this); }

TFakePlatform::~TFakePlatform() { SetPlatform(nullptr); }

void TFakePlatform::SetCursor(QPoint Pos) {
  Cursor = Pos;
  Changed = true;
}

void TFakePlatform::Press(int VirtualKey) {
  Keys.set(static_cast<size_t>(VirtualKey & 0xFF));
  Changed = true;
}

void TFakePlatform::Release(int VirtualKey) {
  Keys.reset(static_cast<size_t>(VirtualKey & 0xFF));
  Changed = true;
}

void TFakePlatform::ReleaseAll() {
  Keys.reset();
  LeftDown = false;
  Changed = true;
}

void TFakePlatform::SetLeftButton(bool Down) {
  LeftDown = Down;
  Changed = true;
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
  State.Ctrl = Keys.test(VK_CONTROL);
  State.Shift = Keys.test(VK_SHIFT);
  State.Alt = Keys.test(VK_MENU);
  return State;
}

bool TFakePlatform::SnapshotStale() {
  const bool Stale = Changed;
  Changed = false;
  return Stale;
}
