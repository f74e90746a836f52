#pragma once
// The notification-area icon: one QSystemTrayIcon per instance, its clicks
// turned into the callback messages of a shared receiver (TMyCallback), which
// fires the component's mouse events or pops up its right-button menu.
#include "shell/TSet.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QSystemTrayIcon;
class TStatusNotifierItem;
class TTaskTrayMini;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateMember { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateMember>;

using TMouseEvent =
    std::function<void(TTaskTrayMini* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// The callback message of every icon, and the mouse messages it carries.
constexpr uint32_t WM_TASKTRAY = 0x0465;
constexpr intptr_t WM_MOUSEMOVE = 0x0200;
constexpr intptr_t WM_LBUTTONDOWN = 0x0201;
constexpr intptr_t WM_LBUTTONUP = 0x0202;
constexpr intptr_t WM_LBUTTONDBLCLK = 0x0203;
constexpr intptr_t WM_RBUTTONDOWN = 0x0204;
constexpr intptr_t WM_RBUTTONUP = 0x0205;
constexpr intptr_t WM_RBUTTONDBLCLK = 0x0206;
constexpr intptr_t WM_MBUTTONDOWN = 0x0207;
constexpr intptr_t WM_MBUTTONUP = 0x0208;
constexpr intptr_t WM_MBUTTONDBLCLK = 0x0209;

// SetIcon modes.
constexpr uint8_t NIM_ADD = 0;
constexpr uint8_t NIM_MODIFY = 1;
constexpr uint8_t NIM_DELETE = 2;

// Longest tip shown, in characters.
constexpr int TrayTipMax = 63;

// What the component last handed to the tray host.
struct TNotifyIconData {
  uint32_t cbSize = 88;
  QWidget* hWnd = nullptr;  // the shared TMyCallback window
  int uID = 0;
  uint32_t uFlags = 0;
  uint32_t uCallbackMessage = WM_TASKTRAY;
  QIcon hIcon;
  QString szTip;  // at most TrayTipMax characters
};

// The shared receiver of the icons' callback messages: a child widget of the
// first tray component's owner that is never shown.
class TMyCallback : public QWidget {
  Q_OBJECT
 public:
  explicit TMyCallback(QWidget* Owner);
  // Dispatches one callback message: WParam is the icon's identifier,
  // LParam the mouse message that happened over it.
  void HandleCallback(intptr_t WParam, intptr_t LParam);
  // The component the message being handled belongs to.
  TTaskTrayMini* Tray() const { return FTray; }

 private:
  QPointer<TTaskTrayMini> FTray;
};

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
  bool EnableMouseUp = true, EnableMouseDown = true, EnableMMouseUp = true,
       EnableMMouseDown = true;

  QMenu* PopupMenuR() const;
  // The menu is not owned; it is forgotten when it is destroyed.
  void SetPopupMenuR(QMenu* Menu);

  int IconId() const { return FIconId; }
  QWidget* Owner() const { return FOwner; }
  // Mode NIM_ADD shows the icon, NIM_MODIFY changes it, NIM_DELETE removes
  // it; any other mode only refills the record.
  void SetIcon(uint8_t Mode, const QIcon& Icon, const QString& Tip);

  const TNotifyIconData& IconData() const { return *FIconData; }
  // The icon as an XEmbed tray host sees it; null while a StatusNotifierItem
  // host shows the icon and none other was ever needed.
  QSystemTrayIcon* TrayIcon() const { return FTrayIcon.get(); }
  // The icon as a StatusNotifierItem host sees it; null without a session bus.
  TStatusNotifierItem* NotifierItem() const { return FNotifierItem.get(); }

 private:
  // Shows the icon through the notifier item while a host of its kind is
  // there, else through Qt's icon, which then docks in an XEmbed tray.
  void ChooseHost();
  QSystemTrayIcon* EnsureTrayIcon();
  // A click on the icon, as the callback messages tell it.
  void Clicked(intptr_t First, intptr_t Second = 0);
  bool FShown = false;
  std::unique_ptr<TStatusNotifierItem> FNotifierItem;
  QPointer<QWidget> FOwner;
  QPointer<QMenu> FPopupMenuR;
  int FIconId = 0;
  std::unique_ptr<TNotifyIconData> FIconData;
  std::unique_ptr<QSystemTrayIcon> FTrayIcon;
};
