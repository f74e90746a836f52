#pragma once
// The tray menu where the tray host draws none (it asks the item for
// ContextMenu or Activate instead): the program's menu items on a layer
// surface of our own that covers the output, above every window, taking the
// keyboard while the menu is open. The menu opens beside the pointer, never
// under it: the surface learns where the pointer is when the pointer enters
// it, which also tells whether the host's place is the pointer's (waybar
// names a place within its icon). The rest of the surface is transparent
// and closes the menu when clicked.
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>

class QMenu;
class QWidget;
class TLayerSurface;
class TWaylandConnection;

class TLayerMenu : public QObject {
  Q_OBJECT
 public:
  // Source's actions are shown, not copied: a choice triggers them. At is
  // in the layout's logical pixels, where the host says the click was.
  TLayerMenu(TWaylandConnection& Connection, QMenu* Source, QPoint At);
  ~TLayerMenu() override;
  TLayerMenu(const TLayerMenu&) = delete;
  TLayerMenu& operator=(const TLayerMenu&) = delete;

 signals:
  // A choice, Escape or a click elsewhere closed it.
  void Closed();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void PointerSeen();
  // Shows the menu with a corner at the pixel At (screen pixels).
  void Open(QPoint At);
  void Close();
  TWaylandConnection& Connection;
  const QPoint HostPlace;
  std::unique_ptr<QWidget> Sheet;
  QMenu* Menu = nullptr;  // a child of Sheet
  std::unique_ptr<TLayerSurface> Surface;
  int Listener = 0;
  bool Opened = false;
  bool Closing = false;
};
