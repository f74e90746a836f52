/*
 * Serves cursor, button and key queries from two cached snapshots, and hands out the platform
 * object in force. Each read first drops both snapshots if the backend calls them stale, then
 * queries just the one it needs.
 */
#include "platform/Platform.h"

#include "platform/QtPlatform.h"
#include "support/Log.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
// Not owned: whoever installs it keeps it alive until another or nullptr replaces it.
TPlatform* Installed = nullptr;

std::unique_ptr<TPlatform>& Desktop() {
  static std::unique_ptr<TPlatform> Services;
  return Services;
}
}  // namespace

const TPointerState& TPlatform::Pointer() {
  if (SnapshotStale()) Invalidate();
  if (!HavePointer) {
    PointerSnapshot = QueryPointer();
    HavePointer = true;
    ++FPointerQueries;
  }
  return PointerSnapshot;
}

void TPlatform::AssumePointer(const TPointerState& State) {
  if (!SnapshotStale() && HavePointer) return;
  // A key map from an earlier moment must not be paired with the assumed pointer.
  HaveKeys = false;
  PointerSnapshot = State;
  HavePointer = true;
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
  // The mask keeps the index below 256, past which test() throws; VK_M, 0x4D, reads bit 77.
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

void UseDesktopPlatform(std::unique_ptr<TPlatform> Services) {
  // Its connections end with the application, not after it.
  if (!Desktop()) qAddPostRoutine([] { Desktop().reset(); });
  // Destroys any earlier services, so references from Platform() must not be kept across this
  // call.
  Desktop() = std::move(Services);
}

TPlatform& Platform() {
  if (Installed) return *Installed;
  if (!Desktop()) UseDesktopPlatform(std::make_unique<TQtPlatform>());
  return *Desktop();
}

void SetPlatform(TPlatform* Instance) { Installed = Instance; }
