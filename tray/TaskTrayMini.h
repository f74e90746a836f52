#pragma once
// The notification-area icon: one QSystemTrayIcon (or notifier item) per
// instance, its clicks handed to a shared receiver (TMyCallback), which fires
// the component's mouse events or pops up its right-button menu.
#include "forms/TSet.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QMenu;
class TStatusNotifierItem;
class TTaskTrayMini;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateMember { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateMember>;

using TMouseEvent = std::function<void(TTaskTrayMini* Sender, TMouseButton Button,
                                       TShiftState Shift, int X, int Y)>;
using TNotifyEvent = std::function<void(TTaskTrayMini* Sender)>;

// What happened with the pointer over an icon, as the receiver is told it.
// Only presses and releases of the left and middle buttons and the release of
// the right one do anything; the rest are reported and ignored.
enum TTrayMouse {
  tmMove,
  tmLeftDown,
  tmLeftUp,
  tmLeftDouble,
  tmRightDown,
  tmRightUp,
  tmRightDouble,
  tmMiddleDown,
  tmMiddleUp,
  tmMiddleDouble,
  tmWheelUp,  // one notch
  tmWheelDown,
};

// SetIcon modes: show the icon, change it, remove it.
constexpr uint8_t IconAdd = 0;
constexpr uint8_t IconModify = 1;
constexpr uint8_t IconDelete = 2;

// Longest tip shown, in characters.
constexpr int TrayTipMax = 63;

// What the component last handed to the tray host.
struct TTrayIconData {
  QWidget* Receiver = nullptr;  // the shared TMyCallback window
  int Id = 0;                   // IconId
  QIcon Icon;
  QString Tip;  // at most TrayTipMax characters
};

// The shared receiver of the icons' clicks: a child widget of the first tray
// component's owner that is never shown.
class TMyCallback : public QWidget {
  Q_OBJECT
 public:
  explicit TMyCallback(QWidget* Owner);
  // Dispatches what happened with the pointer over the icon IconId.
  void HandleCallback(int IconId, TTrayMouse Mouse);
  // The component the message being handled belongs to.
  TTaskTrayMini* Tray() const { return FTray; }

 private:
  QPointer<TTaskTrayMini> FTray;
};

// The tip as the host gets it: at most TrayTipMax characters, no surrogate
// pair split.
QString CutTrayTip(const QString& Tip);

// Opens a tray menu beside the pointer's pixel At (screen pixels), never
// under it; where the desktop places the program's menus itself, through it.
void PopupTrayMenu(QMenu* Menu, QPoint At);

// One entry per component constructed, in construction order; entries are
// only appended. The object is cleared when its component is destroyed, so
// its identifier is never handed out again.
struct TTrayEntry {
  QString Text;  // IconId in decimal
  QPointer<TTaskTrayMini> Object;
};
std::vector<TTrayEntry>& TrayList();
// The shared receiver; null until the first component is constructed and
// again after its owner is destroyed.
TMyCallback* MyCallback();

class TTaskTrayMini : public QObject {
  Q_OBJECT
 public:
  // The owner must be a form: the shared receiver is parented to it.
  explicit TTaskTrayMini(QWidget* Owner);
  ~TTaskTrayMini() override;

  TMouseEvent OnMouseUp, OnMouseDown, OnMMouseUp, OnMMouseDown;
  // Once per notch of the wheel turned over the icon.
  TNotifyEvent OnMouseWheelUp, OnMouseWheelDown;
  bool EnableMouseUp = true, EnableMouseDown = true, EnableMMouseUp = true, EnableMMouseDown = true;

  QMenu* PopupMenuR() const;
  // The menu is not owned; it is forgotten when it is destroyed.
  void SetPopupMenuR(QMenu* Menu);

  int IconId() const { return FIconId; }
  QWidget* Owner() const { return FOwner; }
  // Any mode but the three above only refills the record.
  void SetIcon(uint8_t Mode, const QIcon& Icon, const QString& Tip);

  const TTrayIconData& IconData() const { return *FIconData; }
  // The icon as an XEmbed tray host sees it; null while a StatusNotifierItem
  // host shows the icon and none other was ever needed.
  QSystemTrayIcon* TrayIcon() const { return FTrayIcon.get(); }
  // The icon as a StatusNotifierItem host sees it; null without a session bus.
  TStatusNotifierItem* NotifierItem() const { return FNotifierItem.get(); }
  // Where the notifier item's host said its last click was.
  QPoint HostClickPos() const { return FHostClickPos; }

 private:
  // Shows the icon through the notifier item while a host of its kind is
  // there, else through Qt's icon, which then docks in an XEmbed tray.
  void ChooseHost();
  // Said once the bus has answered that no notifier host is there either.
  void ReportIfNoHost();
  QSystemTrayIcon* EnsureTrayIcon();
  // A click on the icon, as the receiver is told it.
  void Activated(QSystemTrayIcon::ActivationReason Reason);
  void Clicked(std::initializer_list<TTrayMouse> Events);
  // The wheel turned over the icon, in eighths of a degree (a notch is 120);
  // a remainder waits for the next turn. More than one event of a wheel
  // can bring (WheelEventMax) counts as that much.
  void Wheeled(int AngleDelta);
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  bool FShown = false;
  QPoint FHostClickPos;
  std::unique_ptr<TStatusNotifierItem> FNotifierItem;
  QPointer<QWidget> FOwner;
  QPointer<QMenu> FPopupMenuR;
  int FIconId = 0;
  int FWheelRemainder = 0;
  std::unique_ptr<TTrayIconData> FIconData;
  std::unique_ptr<QSystemTrayIcon> FTrayIcon;
};
