/*
 * Puts a tray icon on the session bus and turns what a host does to it into Qt signals. The item
 * owns the state (pictures, tip, menu, visibility) and its adaptor exposes that state as D-Bus
 * properties, passing the host's calls back to the item. Clicks and wheel turns are queued, so
 * their listeners run from the event loop and not inside the host's call. Separately, the item
 * follows the watcher: it announces itself whenever one appears while it is visible, and keeps
 * asking whether a host is registered.
 */
#include "tray/StatusNotifierItem.h"

#include "tray/DBusMenu.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
// The watcher is told only the bus name, so hosts look for the item at this conventional path.
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString MenuPath = QStringLiteral("/MenuBar");
// A hung watcher is asked again after this long; the answer comes whenever
// it does, nothing waits for it.
constexpr int AskTimeoutMs = 10000;

// The static's initialiser runs once per process, however many items are made. The list is also
// registered under its alias because the adaptor's properties are declared with that name.
void RegisterSniTypes() {
  static const bool Registered = [] {
    qDBusRegisterMetaType<TSniPixmap>();
    qDBusRegisterMetaType<TSniPixmapList>();
    qDBusRegisterMetaType<TSniToolTip>();
    qRegisterMetaType<TSniPixmapList>("TSniPixmapList");
    return true;
  }();
  (void)Registered;
}

}  // namespace

// The order of the fields is the wire format and must match the reader below. QtDBus also runs
// this on a default value to work out the type's signature.
QDBusArgument& operator<<(QDBusArgument& Arg, const TSniPixmap& Pixmap) {
  Arg.beginStructure();
  Arg << Pixmap.Width << Pixmap.Height << Pixmap.Bytes;
  Arg.endStructure();
  return Arg;
}

const QDBusArgument& operator>>(const QDBusArgument& Arg, TSniPixmap& Pixmap) {
  Arg.beginStructure();
  Arg >> Pixmap.Width >> Pixmap.Height >> Pixmap.Bytes;
  Arg.endStructure();
  return Arg;
}

QDBusArgument& operator<<(QDBusArgument& Arg, const TSniToolTip& Tip) {
  Arg.beginStructure();
  Arg << Tip.IconName << Tip.Icon << Tip.Title << Tip.Text;
  Arg.endStructure();
  return Arg;
}

const QDBusArgument& operator>>(const QDBusArgument& Arg, TSniToolTip& Tip) {
  Arg.beginStructure();
  Arg >> Tip.IconName >> Tip.Icon >> Tip.Title >> Tip.Text;
  Arg.endStructure();
  return Arg;
}

// Width and height come from the image, as QIcon may give a smaller picture than asked for. Each
// pixel is written as alpha, red, green, blue on any machine: 0xFF102030 becomes the bytes FF 10
// 20 30. An icon without pictures gives an empty list.
TSniPixmapList SniPixmaps(const QIcon& Icon) {
  TSniPixmapList List;
  for (int Size : {16, 22, 24, 32, 48}) {
    const QImage Image = Icon.pixmap(Size, Size).toImage().convertToFormat(QImage::Format_ARGB32);
    if (Image.isNull()) continue;
    TSniPixmap Pixmap{Image.width(), Image.height(), {}};
    Pixmap.Bytes.resize(Image.width() * Image.height() * 4);
    auto* Out = reinterpret_cast<uchar*>(Pixmap.Bytes.data());
    for (int Y = 0; Y < Image.height(); ++Y) {
      const auto* Row = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
      for (int X = 0; X < Image.width(); ++X, Out += 4) qToBigEndian<quint32>(Row[X], Out);
    }
    List.push_back(std::move(Pixmap));
  }
  return List;
}

std::unique_ptr<TStatusNotifierItem> TStatusNotifierItem::Create(const QString& Title) {
  // Shown by a panel of an X11 or Wayland desktop; offscreen (tests) has none.
  const QString Platform = QGuiApplication::platformName();
  if (Platform != QLatin1String("xcb") && Platform != QLatin1String("wayland")) return nullptr;
  QDBusConnection Bus = QDBusConnection::sessionBus();
  if (!Bus.isConnected()) return nullptr;
  return std::unique_ptr<TStatusNotifierItem>(new TStatusNotifierItem(Bus, Title));
}

// The counter keeps the names of several items in one process apart: process 4242 gets names
// ending in -4242-1 and -4242-2. The object is exported here, before SetVisible claims the name,
// so a host that sees the name finds the item behind it.
TStatusNotifierItem::TStatusNotifierItem(QDBusConnection Bus, const QString& Title)
    : FBus(std::move(Bus)), FTitle(Title) {
  RegisterSniTypes();
  static int Count = 0;
  FService = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                 .arg(QCoreApplication::applicationPid())
                 .arg(++Count);
  new TStatusNotifierItemAdaptor(this);
  FBus.registerObject(ItemPath, this, QDBusConnection::ExportAdaptors);

  FWatcher =
      new QDBusServiceWatcher(WatcherService, FBus, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(FWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& NewOwner) {
            // A new watcher knows nothing of earlier items, so the item registers again. An empty
            // owner means the watcher has left; the question then settles that there is no host.
            if (!NewOwner.isEmpty()) Announce();
            AskHost();
          });
  for (const char* Signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
    FBus.connect(WatcherService, WatcherPath, WatcherService, QLatin1String(Signal), this,
                 SLOT(AskHost()));
  AskHost();
}

TStatusNotifierItem::~TStatusNotifierItem() {
  SetVisible(false);
  FBus.unregisterObject(MenuPath);
  FBus.unregisterObject(ItemPath);
}

// The cache key identifies the icon's data, not its look: a copy of an icon keeps the key, while
// one built anew from the same picture counts as changed.
void TStatusNotifierItem::SetIcon(const QIcon& Icon, const QString& ToolTip) {
  // A host reads again only what changed: a tip that follows the volume
  // changes far more often than the picture.
  if (std::exchange(FIconKey, Icon.cacheKey()) != Icon.cacheKey() || FPixmaps.isEmpty()) {
    FPixmaps = SniPixmaps(Icon);
    emit NewIcon();
  }
  if (std::exchange(FToolTip, ToolTip) != ToolTip) emit NewToolTip();
}

void TStatusNotifierItem::SetMenu(QMenu* Menu) {
  if (FMenu) {
    // The path must be free before a new menu can be registered on it.
    FBus.unregisterObject(MenuPath);
    delete FMenu;
    FMenu = nullptr;
  }
  if (!Menu) return;
  FMenu = new TDBusMenu(Menu, this);
  new TDBusMenuAdaptor(FMenu);
  FBus.registerObject(MenuPath, FMenu, QDBusConnection::ExportAdaptors);
}

void TStatusNotifierItem::SetVisible(bool Visible) {
  if (Visible == FVisible) return;
  FVisible = Visible;
  if (Visible) {
    // The name is claimed before the announcement, which hands that name to the watcher. FVisible
    // is already set, as Announce does nothing without it.
    FBus.registerService(FService);
    Announce();
  } else {
    // The watcher forgets an item whose name leaves the bus.
    FBus.unregisterService(FService);
  }
}

void TStatusNotifierItem::Click(QSystemTrayIcon::ActivationReason Reason, QPoint At) {
  QMetaObject::invokeMethod(
      this,
      [this, Reason, At] {
        // The place is stored just before the signal, so with two clicks queued each listener
        // reads its own click's place from ClickPos().
        FClickPos = At;
        emit Clicked(Reason);
      },
      Qt::QueuedConnection);
}

void TStatusNotifierItem::Announce() {
  if (!FVisible) return;
  QDBusMessage Call = QDBusMessage::createMethodCall(WatcherService, WatcherPath, WatcherService,
                                                     QStringLiteral("RegisterStatusNotifierItem"));
  Call << FService;
  FBus.call(Call, QDBus::NoBlock);
}

// Two calls of 1 become -120 each and reach listeners as one turn of -240. INT_MAX is cut to 1200
// before it is added, so the sum before the outer clamp is at most 2400.
void TStatusNotifierItem::Scroll(int Delta) {
  if (Delta == 0) return;
  // Hosts drawn with Qt (lxqt-panel, Plasma) send the wheel's angle: 120 a
  // notch, positive up. xfce4-panel sends one a notch with the sign of GTK's
  // scroll deltas: positive down.
  const int AngleDelta = (Delta == 1 || Delta == -1) ? -Delta * 120 : Delta;
  // Each term and the sum within the bound: nothing overflows.
  FPendingScroll =
      std::clamp(FPendingScroll + std::clamp(AngleDelta, -WheelEventMax, WheelEventMax),
                 -WheelEventMax, WheelEventMax);
  // A turn is already queued and will carry this delta too, so a flood of calls posts one event.
  if (std::exchange(FScrollPosted, true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Flag and sum are reset before the signal, so a Scroll made while a listener runs starts
        // a new turn. A sum of 0, as from 120 and -120, emits nothing.
        FScrollPosted = false;
        if (const int Sum = std::exchange(FPendingScroll, 0)) emit Wheeled(Sum);
      },
      Qt::QueuedConnection);
}

// Asked without waiting: a panel that hangs (stopped, deadlocked) must not
// hang the program with it.
void TStatusNotifierItem::AskHost() {
  QDBusMessage Get = QDBusMessage::createMethodCall(
      WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  Get << WatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
  // No watcher is no reason to start one: the bus then answers at once.
  Get.setAutoStartService(false);
  const quint64 Question = ++FQuestion;
  auto* Pending = new QDBusPendingCallWatcher(FBus.asyncCall(Get, AskTimeoutMs), this);
  connect(Pending, &QDBusPendingCallWatcher::finished, this,
          [this, Question](QDBusPendingCallWatcher* Call) {
            Call->deleteLater();
            // With questions 4 and 5 both open, the answer to 4 is dropped, even a timeout, so
            // only the latest question is ever repeated.
            if (Question != FQuestion) return;
            const QDBusPendingReply<QDBusVariant> Reply = *Call;
            // A timeout leaves the host unknown and asks again. Other errors, such as no watcher
            // on the bus, count as no host.
            if (Reply.isError() && Reply.error().type() == QDBusError::NoReply) {
              AskHost();
              return;
            }
            HostAnswered(!Reply.isError() && Reply.value().variant().toBool());
          });
}

void TStatusNotifierItem::HostAnswered(bool Registered) {
  // The first answer is signalled even when it is false, the initial value, because HostKnown()
  // changes with it.
  if (FHostKnown && Registered == FHostRegistered) return;
  FHostKnown = true;
  FHostRegistered = Registered;
  emit HostChanged();
}

TStatusNotifierItemAdaptor::TStatusNotifierItemAdaptor(TStatusNotifierItem* Item)
    : QDBusAbstractAdaptor(Item), FItem(Item) {
  // Relays the item's signals to the bus by matching name and parameters, so NewIcon and the
  // others must be declared alike in both classes.
  setAutoRelaySignals(true);
}

QString TStatusNotifierItemAdaptor::Id() const { return QCoreApplication::applicationName(); }

// Without a menu, the path that says so; a host then asks for ContextMenu.
QDBusObjectPath TStatusNotifierItemAdaptor::Menu() const {
  return QDBusObjectPath(FItem->HasMenu() ? MenuPath : QStringLiteral("/NO_DBUSMENU"));
}

void TStatusNotifierItemAdaptor::Activate(int X, int Y) {
  FItem->Click(QSystemTrayIcon::Trigger, {X, Y});
}

void TStatusNotifierItemAdaptor::SecondaryActivate(int X, int Y) {
  FItem->Click(QSystemTrayIcon::MiddleClick, {X, Y});
}

void TStatusNotifierItemAdaptor::ContextMenu(int X, int Y) {
  FItem->Click(QSystemTrayIcon::Context, {X, Y});
}

// Horizontal turns are dropped; the comparison accepts "Vertical" as well as "vertical".
void TStatusNotifierItemAdaptor::Scroll(int Delta, const QString& Orientation) {
  if (Orientation.compare(QLatin1String("vertical"), Qt::CaseInsensitive) == 0)
    FItem->Scroll(Delta);
}
