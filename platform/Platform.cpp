#include "platform/Platform.h"

#include "platform/Log.h"
#include "platform/QtPlatform.h"
#include "platform/WaylandModule.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
TPlatform* Installed = nullptr;
}

const TPointerState& TPlatform::Pointer() {
  if (SnapshotStale()) Invalidate();
  if (!HavePointer) {
    PointerSnapshot = QueryPointer();
    HavePointer = true;
    ++FPointerQueries;
  }
  return PointerSnapshot;
}

bool TPlatform::IsKeyDown(int VirtualKey) {
  switch (VirtualKey) {
    case VK_CONTROL:
      return Pointer().Ctrl;
    case VK_SHIFT:
      return Pointer().Shift;
    case VK_MENU:
      return Pointer().Alt;
    case VK_LBUTTON:
      return Pointer().LeftDown;
    default:
      break;
  }
  if (SnapshotStale()) Invalidate();
  if (!HaveKeys) {
    KeySnapshot = QueryKeys();
    HaveKeys = true;
    ++FKeymapQueries;
  }
  return KeySnapshot.test(static_cast<size_t>(VirtualKey & 0xFF));
}

std::vector<QRect> TPlatform::Screens() {
  std::vector<QRect> All;
  for (const QScreen* Screen : QGuiApplication::screens()) All.push_back(Screen->geometry());
  return All;
}

void TPlatform::ReadInputDevices(const QString&) {
  qCInfo(lcInput) << "this desktop shows keys and pointer to every program: the input devices "
                     "are not read";
}

TPlatform& Platform() {
  if (Installed) return *Installed;
  static std::unique_ptr<TPlatform> Real;
  if (!Real) {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) Real = LoadWaylandPlatform();
    if (!Real) Real = std::make_unique<TQtPlatform>();
    // Its connections end with the application, not after it.
    qAddPostRoutine([] { Real.reset(); });
  }
  return *Real;
}

void SetPlatform(TPlatform* Instance) { Installed = Instance; }
