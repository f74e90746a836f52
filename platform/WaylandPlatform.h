#pragma once
#include "platform/QtPlatform.h"

class TWaylandConnection;

// Services in a Wayland session. A client sees the pointer only over its own
// surfaces, so the pointer is known over the panel's layer surface and its
// corner pixel and is elsewhere "nowhere near"; modifier keys read as up.
// Without a layer shell (GNOME, Weston) no corner can work: the panel stays
// unmapped and the tick, having nothing to follow, sleeps for good.
class TWaylandPlatform : public TQtPlatform {
 public:
  TWaylandPlatform();
  ~TWaylandPlatform() override;
  std::unique_ptr<QObject> WatchRawInput(std::function<void()> OnInput) override;
  std::unique_ptr<QObject> WatchWarps(std::function<void()> OnWarp) override;
  std::unique_ptr<TFormSurface> CreateFormSurface(QWidget* Form) override;
  bool PlacesPopupMenus() const override { return false; }

 protected:
  TPointerState QueryPointer() override;
  TKeySet QueryKeys() override;
  bool SnapshotStale() override { return true; }

 private:
  std::unique_ptr<TWaylandConnection> Connection;
};
