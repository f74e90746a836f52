#pragma once
// The tray icon for hosts that speak StatusNotifierItem over the session bus
// (the panels of most desktops today). Qt's own item decides once per
// process and offers no menu a host can show; this one offers the tray menu
// as a dbusmenu, so that a host's right click shows it with its checks and
// mnemonics, and it follows the watcher: a panel that starts later, or starts
// again, gets the icon.
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>

class QDBusServiceWatcher;
class QMenu;
class TDBusMenu;

// The most a wheel turns in one event, in eighths of a degree: ten notches,
// more than a free-spinning wheel reports at once, and the whole range of
// the volume in the wheel's steps.
constexpr int WheelEventMax = 10 * 120;

// One picture of the icon: (iiay), ARGB32 in network byte order.
struct TSniPixmap {
  int Width = 0;
  int Height = 0;
  QByteArray Bytes;
};
using TSniPixmapList = QList<TSniPixmap>;
// The tool tip: (sa(iiay)ss).
struct TSniToolTip {
  QString IconName;
  TSniPixmapList Icon;
  QString Title;
  QString Text;
};
Q_DECLARE_METATYPE(TSniPixmap)
Q_DECLARE_METATYPE(TSniToolTip)

QDBusArgument& operator<<(QDBusArgument& Arg, const TSniPixmap& Pixmap);
const QDBusArgument& operator>>(const QDBusArgument& Arg, TSniPixmap& Pixmap);
QDBusArgument& operator<<(QDBusArgument& Arg, const TSniToolTip& Tip);
const QDBusArgument& operator>>(const QDBusArgument& Arg, TSniToolTip& Tip);

// The pictures of an icon at the sizes panels ask for.
TSniPixmapList SniPixmaps(const QIcon& Icon);

class TStatusNotifierItem : public QObject {
  Q_OBJECT
 public:
  // Null when there is no session bus (or no X11 desktop to show it on).
  static std::unique_ptr<TStatusNotifierItem> Create(const QString& Title);
  // On the bus given (tests publish on a private bus of their own).
  TStatusNotifierItem(QDBusConnection Bus, const QString& Title);
  ~TStatusNotifierItem() override;

  void SetIcon(const QIcon& Icon, const QString& ToolTip);
  // The menu a host shows on a right click (not owned); null for none.
  void SetMenu(QMenu* Menu);
  bool HasMenu() const { return FMenu != nullptr; }
  // Shown: the item is on the bus and announced to the watcher.
  void SetVisible(bool Visible);
  bool Visible() const { return FVisible; }
  // A watcher runs and a host is registered with it.
  bool HostRegistered() const { return FHostRegistered; }
  // The watcher (or the bus, that there is none) has answered at least once;
  // until then HostRegistered() says nothing.
  bool HostKnown() const { return FHostKnown; }
  QString ServiceName() const { return FService; }

  // Read by the bus adaptor.
  QString Title() const { return FTitle; }
  TSniPixmapList Pixmaps() const { return FPixmaps; }
  TSniToolTip ToolTip() const { return {QString(), FPixmaps, FToolTip, QString()}; }
  // After the host's call has been answered, as a click in a tray would come;
  // named as Qt's own icon names its activations.
  // At: where the host says the click was, in screen pixels.
  void Click(QSystemTrayIcon::ActivationReason Reason, QPoint At);
  // The place the last click came with.
  QPoint ClickPos() const { return FClickPos; }
  // The host's Scroll of the vertical wheel, its delta as the host sent it.
  // Turns that come faster than the event loop runs are summed into one,
  // bounded as one event of a wheel.
  void Scroll(int Delta);

 signals:
  void Clicked(QSystemTrayIcon::ActivationReason Reason);
  // The wheel over the icon, in eighths of a degree (a notch is 120),
  // positive away from the user, as Qt's wheel events count.
  void Wheeled(int AngleDelta);
  // HostRegistered() or HostKnown() may have changed.
  void HostChanged();
  // For the adaptor: what a host reads again.
  void NewIcon();
  void NewToolTip();
  void NewTitle();
  void NewStatus(const QString& Status);

 private slots:
  void AskHost();

 private:
  void Announce();
  void HostAnswered(bool Registered);
  QDBusConnection FBus;
  QString FService;
  QString FTitle;
  QString FToolTip;
  TSniPixmapList FPixmaps;
  qint64 FIconKey = 0;
  bool FVisible = false;
  QPoint FClickPos;
  int FPendingScroll = 0;
  bool FScrollPosted = false;
  bool FHostRegistered = false;
  bool FHostKnown = false;
  // Only the answer to the latest question counts.
  quint64 FQuestion = 0;
  TDBusMenu* FMenu = nullptr;  // a child
  QDBusServiceWatcher* FWatcher = nullptr;
};

class TStatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
  Q_PROPERTY(QString Category READ Category)
  Q_PROPERTY(QString Id READ Id)
  Q_PROPERTY(QString Title READ Title)
  Q_PROPERTY(QString Status READ Status)
  Q_PROPERTY(int WindowId READ WindowId)
  Q_PROPERTY(QString IconThemePath READ IconThemePath)
  Q_PROPERTY(QDBusObjectPath Menu READ Menu)
  Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
  Q_PROPERTY(QString IconName READ IconName)
  Q_PROPERTY(TSniPixmapList IconPixmap READ IconPixmap)
  Q_PROPERTY(QString OverlayIconName READ OverlayIconName)
  Q_PROPERTY(TSniPixmapList OverlayIconPixmap READ OverlayIconPixmap)
  Q_PROPERTY(QString AttentionIconName READ AttentionIconName)
  Q_PROPERTY(TSniPixmapList AttentionIconPixmap READ AttentionIconPixmap)
  Q_PROPERTY(QString AttentionMovieName READ AttentionMovieName)
  Q_PROPERTY(TSniToolTip ToolTip READ ToolTip)
 public:
  explicit TStatusNotifierItemAdaptor(TStatusNotifierItem* Item);
  QString Category() const { return QStringLiteral("ApplicationStatus"); }
  QString Id() const;
  QString Title() const { return FItem->Title(); }
  QString Status() const { return QStringLiteral("Active"); }
  int WindowId() const { return 0; }
  QString IconThemePath() const { return {}; }
  QDBusObjectPath Menu() const;
  bool ItemIsMenu() const { return false; }
  QString IconName() const { return {}; }
  TSniPixmapList IconPixmap() const { return FItem->Pixmaps(); }
  QString OverlayIconName() const { return {}; }
  TSniPixmapList OverlayIconPixmap() const { return {}; }
  QString AttentionIconName() const { return {}; }
  TSniPixmapList AttentionIconPixmap() const { return {}; }
  QString AttentionMovieName() const { return {}; }
  TSniToolTip ToolTip() const { return FItem->ToolTip(); }

 public slots:
  void Activate(int X, int Y);
  void SecondaryActivate(int X, int Y);
  void ContextMenu(int X, int Y);
  void Scroll(int Delta, const QString& Orientation);
  // Plasma 6 hands over a token to raise a window with before each
  // activation; the program's menus need none.
  void ProvideXdgActivationToken(const QString&) {}

 signals:
  void NewIcon();
  void NewToolTip();
  void NewTitle();
  void NewStatus(const QString& Status);

 private:
  TStatusNotifierItem* FItem;
};
