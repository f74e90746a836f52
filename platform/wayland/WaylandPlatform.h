#pragma once
#include "platform/QtPlatform.h"

class TInputDevices;
class TWaylandConnection;

// Services in a Wayland session. A client sees the pointer only over its own
// surfaces, so the pointer is known over the panel's layer surface and its
// corner pixel and is elsewhere "nowhere near"; modifier keys read as up.
// Without a layer shell (GNOME, Weston) no corner can work: the panel stays
// unmapped and the tick, having nothing to follow, sleeps for good.
// Hidden mode sees keys and pointer only when the user lets the program read
// the input devices; its indicator then stands at a fixed place, the
// cursor's being unknown.
class TWaylandPlatform : public TQtPlatform {
 public:
  TWaylandPlatform();
  ~TWaylandPlatform() override;
  std::unique_ptr<QObject> WatchRawInput(std::function<void()> OnInput) override;
  std::unique_ptr<QObject> WatchWarps(std::function<void()> OnWarp) override;
  std::unique_ptr<TFormSurface> CreateFormSurface(QWidget* Form) override;
  bool PlacesPopupMenus() const override { return false; }
  QPoint TravelPos() override;
  std::optional<QPoint> IndicatorPlace() override;
  bool SeesAllInput() const override { return Devices != nullptr; }
  void ReadInputDevices(const QString& Recording) override;

 protected:
  TPointerState QueryPointer() override;
  TKeySet QueryKeys() override;
  bool SnapshotStale() override { return true; }

 private:
  void DevicesChanged();

  std::unique_ptr<TWaylandConnection> Connection;
  std::unique_ptr<TInputDevices> Devices;
  std::vector<std::pair<int, std::function<void()>>> DeviceListeners;
  int NextListener = 0;
  friend class TInputWatch;
};
