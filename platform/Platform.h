#pragma once
// The window, input and kernel services the panel relies on, behind one
// interface: the real one asks X11 and Qt, tests install a scriptable fake.
#include <QPoint>
#include <QRect>
#include <cstdint>

// Virtual-key codes, kept as our own key identifiers.
enum TVirtualKey : int {
  VK_LBUTTON = 0x01,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_UP = 0x26,
  VK_DOWN = 0x28,
  VK_M = 0x4D,
  VK_SUBTRACT = 0x6D,
};

class TPlatform {
 public:
  virtual ~TPlatform() = default;
  // Cursor in screen pixels of the virtual desktop.
  virtual QPoint GetCursorPos() = 0;
  // True while the key is held (the high-order bit of its key state).
  virtual bool IsKeyDown(int VirtualKey) = 0;
  // True while the left mouse button is physically down.
  virtual bool IsLeftButtonDown() = 0;
  // Milliseconds of a monotonic clock; wraps after 2^32 like the original.
  virtual uint32_t GetTickCount() = 0;
  // The primary screen; right() + 1 is the first column outside.
  virtual QRect ScreenRect() = 0;
  // The primary screen less the panels of the desktop.
  virtual QRect WorkArea() = 0;
};

// The services in force. The real implementation is created on first use.
TPlatform& Platform();
// Tests install their fake; nullptr returns to the real implementation.
void SetPlatform(TPlatform* Instance);
