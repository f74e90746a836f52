#include "tray/TaskTrayMini.h"

#include "forms/ErrorBox.h"
#include "platform/MenuPlace.h"
#include "platform/Platform.h"
#include "support/Log.h"
#include "support/ProgramPath.h"
#include "tray/StatusNotifierItem.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

QPointer<TMyCallback> Receiver;

// The owner of a parentless receiver: the component that created it.
QPointer<TTaskTrayMini> ReceiverCreator;

TMyCallback* EnsureReceiver(TTaskTrayMini* Creator, QWidget* Owner) {
  if (!Receiver) {
    Receiver = new TMyCallback(Owner);
    ReceiverCreator = Owner ? nullptr : Creator;
  }
  return Receiver;
}

void BringOwnerForward(TTaskTrayMini* Tray) {
  if (QWidget* Owner = Tray->Owner()) {
    Owner->raise();
    Owner->activateWindow();
  }
}

// XEmbed trays are X11's; on Wayland Qt's icon has nowhere to dock (and
// warns that it cannot watch for a tray).
bool HasXEmbed() { return QGuiApplication::platformName() != QLatin1String("wayland"); }

// Without a tray host the icon waits for one (the icon docks when a host
// takes the tray selection); said once, so a desktop without any tray does
// not fill the log. Where the desktop shows the menu itself, nothing waits.
void ReportMissingTray() {
  static bool Reported = false;
  if (Reported || (HasXEmbed() && QSystemTrayIcon::isSystemTrayAvailable()) ||
      Platform().ShowsTrayButton())
    return;
  Reported = true;
  qCWarning(lcTray) << "no system tray yet; the icon will appear when one starts";
}

}  // namespace

TMyCallback::TMyCallback(QWidget* Owner) : QWidget(Owner) {
  setObjectName("MyCallback");
  setGeometry(0, 0, 0, 0);
  hide();
}

void TMyCallback::HandleCallback(int IconId, TTrayMouse Mouse) {
  const QString Key = QString::number(IconId);
  const auto& List = TrayList();
  const auto Entry =
      std::find_if(List.begin(), List.end(), [&](const TTrayEntry& E) { return E.Text == Key; });
  // Only added icons call back; a stray identifier (or a component already
  // gone) has nobody to tell.
  if (Entry == List.end() || !Entry->Object) return;
  FTray = Entry->Object;
  TTaskTrayMini* Tray = FTray;
  // Where the desktop hides the cursor, the place the tray host names.
  const QPoint Cursor =
      Platform().PlacesPopupMenus() ? Platform().GetCursorPos() : Tray->HostClickPos();

  // A copy, so that a handler may reassign its own event. No event loop
  // runs in here: what a handler or the menu starts happens once the click
  // has been handled, never nested inside it.
  auto Fire = [&](TMouseEvent Handler, bool Enabled, TMouseButton Button, TShiftStateMember State) {
    if (!Handler || !Enabled) return;
    BringOwnerForward(Tray);
    CallHandler([&] { Handler(Tray, Button, TShiftState{State}, Cursor.x(), Cursor.y()); });
  };

  switch (Mouse) {
    case tmLeftDown:
      Fire(Tray->OnMouseDown, Tray->EnableMouseDown, mbLeft, ssLeft);
      break;
    case tmLeftUp:
      Fire(Tray->OnMouseUp, Tray->EnableMouseUp, mbLeft, ssLeft);
      break;
    case tmRightUp:
      if (QMenu* Menu = Tray->PopupMenuR()) {
        if (Platform().PlacesPopupMenus()) BringOwnerForward(Tray);
        PopupTrayMenu(Menu, Cursor);
      }
      break;
    case tmMiddleDown:
      Fire(Tray->OnMMouseDown, Tray->EnableMMouseDown, mbMiddle, ssMiddle);
      break;
    case tmMiddleUp:
      Fire(Tray->OnMMouseUp, Tray->EnableMMouseUp, mbMiddle, ssMiddle);
      break;
    case tmWheelUp:
    case tmWheelDown: {
      // A copy, as above; the wheel leaves the owner where it is.
      TNotifyEvent Handler = Mouse == tmWheelUp ? Tray->OnMouseWheelUp : Tray->OnMouseWheelDown;
      if (Handler) CallHandler([&] { Handler(Tray); });
      break;
    }
    default:
      break;
  }
}

void PopupTrayMenu(QMenu* Menu, QPoint At) {
  if (!Platform().PlacesPopupMenus()) return Platform().PopupMenu(Menu, At);
  const QScreen* Screen = QGuiApplication::screenAt(At);
  if (!Screen) Screen = QGuiApplication::primaryScreen();
  // Qt's own placement keeps a menu on the screen by sliding it, which can
  // bring an item under the pointer (a tray at the right edge); one that
  // fits is left where it is asked to be.
  Menu->ensurePolished();
  Menu->popup(Screen ? MenuPlace(At, Menu->sizeHint(), Screen->geometry()) : At);
}

QString CutTrayTip(const QString& Tip) {
  qsizetype Units = 0;
  for (int Chars = 0; Units < Tip.size() && Chars < TrayTipMax; ++Chars) {
    const bool Pair = Tip.at(Units).isHighSurrogate() && Units + 1 < Tip.size() &&
                      Tip.at(Units + 1).isLowSurrogate();
    Units += Pair ? 2 : 1;
  }
  return Tip.left(Units);
}

std::vector<TTrayEntry>& TrayList() {
  static std::vector<TTrayEntry> List;
  return List;
}

TMyCallback* MyCallback() { return Receiver; }

TTaskTrayMini::TTaskTrayMini(QWidget* Owner)
    : QObject(Owner), FOwner(Owner), FIconData(std::make_unique<TTrayIconData>()) {
  EnsureReceiver(this, Owner);
  auto& List = TrayList();
  FIconId = List.empty() ? 1 : List.back().Text.toInt() + 1;
  List.push_back({QString::number(FIconId), this});
  FIconData->Id = FIconId;

  FNotifierItem = TStatusNotifierItem::Create(ApplicationTitle());
  if (FNotifierItem) {
    connect(FNotifierItem.get(), &TStatusNotifierItem::HostChanged, this, [this] {
      ChooseHost();
      ReportIfNoHost();
    });
    connect(FNotifierItem.get(), &TStatusNotifierItem::Clicked, this,
            [this](QSystemTrayIcon::ActivationReason Reason) {
              FHostClickPos = FNotifierItem->ClickPos();
              Activated(Reason);
            });
    connect(FNotifierItem.get(), &TStatusNotifierItem::Wheeled, this, &TTaskTrayMini::Wheeled);
  }
  // Qt decides once, when its icon is made, whether it docks over XEmbed or
  // speaks StatusNotifierItem itself (asking the watcher, and waiting for
  // it); made while no host of the latter is there, it docks. So it is made
  // only once the watcher has said there is none.
  if (!FNotifierItem) EnsureTrayIcon();
}

QSystemTrayIcon* TTaskTrayMini::EnsureTrayIcon() {
  if (FTrayIcon || !HasXEmbed()) return FTrayIcon.get();
  FTrayIcon = std::make_unique<QSystemTrayIcon>();
  connect(FTrayIcon.get(), &QSystemTrayIcon::activated, this, &TTaskTrayMini::Activated);
  // Qt hands the wheel over its docked icon to the icon object.
  FTrayIcon->installEventFilter(this);
  return FTrayIcon.get();
}

bool TTaskTrayMini::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FTrayIcon.get() && Event->type() == QEvent::Wheel) {
    auto* Wheel = static_cast<QWheelEvent*>(Event);
    // Turned with Alt held, Qt hands the vertical wheel over as a horizontal one.
    int Delta = Wheel->angleDelta().y();
    if (Delta == 0 && (Wheel->modifiers() & Qt::AltModifier)) Delta = Wheel->angleDelta().x();
    Wheeled(Delta);
    return true;
  }
  return QObject::eventFilter(Watched, Event);
}

void TTaskTrayMini::Wheeled(int AngleDelta) {
  // Bounded, the remainder stays far from overflowing and a caller of the
  // notifier item's Scroll cannot keep the loop below busy.
  FWheelRemainder += std::clamp(AngleDelta, -WheelEventMax, WheelEventMax);
  const int Notches = FWheelRemainder / 120;
  FWheelRemainder -= Notches * 120;
  // A handler may destroy the component.
  QPointer<TTaskTrayMini> Self(this);
  const int Id = FIconId;
  for (int I = 0; I < std::abs(Notches) && Self && MyCallback(); ++I)
    MyCallback()->HandleCallback(Id, Notches > 0 ? tmWheelUp : tmWheelDown);
}

// Either host's activations become the clicks of this icon.
void TTaskTrayMini::Activated(QSystemTrayIcon::ActivationReason Reason) {
  switch (Reason) {
    case QSystemTrayIcon::Trigger:
      Clicked({tmLeftDown, tmLeftUp});
      break;
    case QSystemTrayIcon::MiddleClick:
      Clicked({tmMiddleDown, tmMiddleUp});
      break;
    case QSystemTrayIcon::Context:
      Clicked({tmRightUp});
      break;
    default:
      break;
  }
}

void TTaskTrayMini::Clicked(std::initializer_list<TTrayMouse> Events) {
  QPointer<TTaskTrayMini> Self(this);
  for (TTrayMouse Mouse : Events)
    if (Self && MyCallback()) MyCallback()->HandleCallback(FIconId, Mouse);
}

void TTaskTrayMini::ChooseHost() {
  const TTrayIconData& D = *FIconData;
  const bool Notifier = FNotifierItem && FNotifierItem->HostRegistered();
  const bool Known = !FNotifierItem || FNotifierItem->HostKnown();
  if (FNotifierItem) {
    FNotifierItem->SetIcon(D.Icon, D.Tip);
    FNotifierItem->SetVisible(FShown && Notifier);
  }
  if (!Notifier && Known) EnsureTrayIcon();
  if (FTrayIcon) {
    FTrayIcon->setIcon(D.Icon);
    FTrayIcon->setToolTip(D.Tip);
    FTrayIcon->setVisible(FShown && !Notifier);
  }
}

void TTaskTrayMini::ReportIfNoHost() {
  if (FShown &&
      (!FNotifierItem || (FNotifierItem->HostKnown() && !FNotifierItem->HostRegistered())))
    ReportMissingTray();
}

TTaskTrayMini::~TTaskTrayMini() {
  if (ReceiverCreator == this) delete Receiver.data();
}

QMenu* TTaskTrayMini::PopupMenuR() const { return FPopupMenuR; }

void TTaskTrayMini::SetPopupMenuR(QMenu* Menu) {
  FPopupMenuR = Menu;
  // A host of notifier items shows the menu itself on a right click.
  if (FNotifierItem) FNotifierItem->SetMenu(Menu);
}

void TTaskTrayMini::SetIcon(uint8_t Mode, const QIcon& Icon, const QString& Tip) {
  TTrayIconData& D = *FIconData;
  D.Receiver = EnsureReceiver(this, FOwner);
  D.Id = FIconId;
  D.Icon = Icon;
  D.Tip = CutTrayTip(Tip);
  switch (Mode) {
    case IconAdd:
      FShown = true;
      ChooseHost();
      ReportIfNoHost();
      break;
    case IconModify:
      ChooseHost();
      break;
    case IconDelete:
      FShown = false;
      ChooseHost();
      break;
    default:
      break;
  }
}
