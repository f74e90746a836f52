#include "platform/gnome/GnomePlatform.h"

#include "platform/gnome/GnomeExtensionNotice.h"
#include "platform/gnome/GnomeSurface.h"
#include "support/Log.h"

#ifdef MUREL_GNOME_INPUT_DEVICES
#include "platform/input/InputDevices.h"
#else
// A build without libinput never makes one.
class TInputDevices {};
#endif

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

const QString ShellPath = QStringLiteral("/org/murel/Shell");
const QString ShellInterface = QStringLiteral("org.murel.Shell1");
const QString DaemonService = QStringLiteral("org.freedesktop.DBus");
const QString DaemonPath = QStringLiteral("/org/freedesktop/DBus");

// Far below and to the right of any corner region.
constexpr QPoint Nowhere(32767, 32767);

// Clutter's modifier bits, as the extension reports them.
constexpr uint32_t ShiftBit = 1;
constexpr uint32_t ControlBit = 4;
constexpr uint32_t AltBit = 8;
constexpr uint32_t LeftButtonBit = 256;

// WatchPointer's modes.
constexpr uint32_t WatchNone = 0;
constexpr uint32_t WatchAll = 1;
constexpr uint32_t WatchHeld = 2;

QDBusMessage DaemonCall(const QString& Method, const QList<QVariant>& Args) {
  QDBusMessage Call =
      QDBusMessage::createMethodCall(DaemonService, DaemonPath, DaemonService, Method);
  Call.setArguments(Args);
  return Call;
}

Qt::MouseButton ButtonOf(uint32_t Button) {
  switch (Button) {
    case 1:
      return Qt::LeftButton;
    case 2:
      return Qt::MiddleButton;
    case 3:
      return Qt::RightButton;
    default:
      return Qt::NoButton;
  }
}

}  // namespace

const QString TGnomePlatform::ShellService = QStringLiteral("org.murel.Shell");
const QString TGnomePlatform::OwnService = QStringLiteral("org.murel.Murel");
const QString TGnomePlatform::GnomeShellService = QStringLiteral("org.gnome.Shell");

// What the bus delivers: the extension's owner changes and its signals.
class TGnomePlatform::TBusSide : public QObject {
  Q_OBJECT
 public:
  explicit TBusSide(TGnomePlatform& Platform) : Platform(Platform) {}

 public slots:
  void Signal(const QDBusMessage& Message) { Platform.Signal(Message); }

 private:
  TGnomePlatform& Platform;
};

// Keeps a listener of the pointer reports for as long as the caller holds it.
class TGnomeInputWatch : public QObject {
 public:
  TGnomeInputWatch(TGnomePlatform& Platform, std::function<void()> OnInput)
      : Platform(Platform), Key(++Platform.NextListener) {
    Platform.Listeners.emplace_back(Key, std::move(OnInput));
  }
  ~TGnomeInputWatch() override {
    std::erase_if(Platform.Listeners, [this](const auto& L) { return L.first == Key; });
  }

 private:
  TGnomePlatform& Platform;
  const int Key;
};

bool TGnomePlatform::IsGnomeSession() {
  const QString Desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
  for (const QStringView Name : QStringView(Desktops).split(u':'))
    if (Name.compare(u"GNOME", Qt::CaseInsensitive) == 0) return true;
  return false;
}

TGnomePlatform::TGnomePlatform(QDBusConnection Bus)
    : Bus(std::move(Bus)), Side(std::make_unique<TBusSide>(*this)) {
  for (const char* Name : {"HotSpotEntered", "PointerEnter", "PointerMotion", "PointerButton",
                           "PointerWheel", "PointerLeave", "Pointer"})
    this->Bus.connect(ShellService, ShellPath, ShellInterface, QLatin1String(Name), Side.get(),
                      SLOT(Signal(QDBusMessage)));
  // The extension is the one whose connection is the shell's own: a change
  // of either name's owner asks again.
  for (const QString& Name : {ShellService, GnomeShellService}) {
    auto* Watcher = new QDBusServiceWatcher(Name, this->Bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, Side.get());
    QObject::connect(Watcher, &QDBusServiceWatcher::serviceOwnerChanged, Side.get(),
                     [this] { AskOwners(); });
  }
  AskOwners();
  // The extension answers Murel only once it is queued for Murel's name,
  // asked once the event loop runs: whoever sees the name may then count on
  // the program being up (its signal handlers among it).
  QTimer::singleShot(0, Side.get(), [this] { RequestName(); });
}

void TGnomePlatform::AskOwners() {
  const uint64_t Question = ++OwnerQuestion;
  auto Owners = std::make_shared<std::pair<std::optional<QString>, std::optional<QString>>>();
  const auto Ask = [this, Question, Owners](const QString& Name, bool First) {
    auto* Asked = new QDBusPendingCallWatcher(
        Bus.asyncCall(DaemonCall(QStringLiteral("GetNameOwner"), {Name})), Side.get());
    QObject::connect(Asked, &QDBusPendingCallWatcher::finished, Side.get(),
                     [this, Question, Owners, First](QDBusPendingCallWatcher* Call) {
                       Call->deleteLater();
                       const QDBusPendingReply<QString> Reply = *Call;
                       (First ? Owners->first : Owners->second) =
                           Reply.isValid() ? Reply.value() : QString();
                       // Only the newest question's answers count.
                       if (Question != OwnerQuestion || !Owners->first || !Owners->second) return;
                       OwnersKnown(*Owners->first, *Owners->second);
                     });
  };
  Ask(ShellService, true);
  Ask(GnomeShellService, false);
}

void TGnomePlatform::OwnersKnown(const QString& Extension, const QString& Shell) {
  const QString Owner = !Extension.isEmpty() && Extension == Shell ? Extension : QString();
  if (!Extension.isEmpty() && Owner.isEmpty() && Extension != RefusedOwner) {
    RefusedOwner = Extension;
    qCWarning(lcInput).noquote()
        << ShellService << "is held by" << Extension
        << "which is not GNOME Shell: Murel sends it nothing and takes nothing from it";
  }
  if (Owner != ShellUnique) {
    // A new owner is a new extension (the shell restarted).
    ShellGone();
    ShellOwner(Owner);
  }
  if (ShellUnique.isEmpty()) ExtensionThere(false);
}

void TGnomePlatform::RequestName() {
  // Queued behind a process that holds the name already: the extension
  // answers the first of Murel's own programs in the queue.
  auto* Request = new QDBusPendingCallWatcher(
      Bus.asyncCall(DaemonCall(QStringLiteral("RequestName"), {OwnService, 0u})), Side.get());
  QObject::connect(Request, &QDBusPendingCallWatcher::finished, Side.get(),
                   [this](QDBusPendingCallWatcher* Call) {
                     Call->deleteLater();
                     const QDBusPendingReply<uint32_t> Reply = *Call;
                     // 1: now the owner; 2: in the queue; 4: the owner already.
                     const uint32_t Answer = Reply.isValid() ? Reply.value() : 0;
                     const bool Queued = Answer == 1 || Answer == 2 || Answer == 4;
                     if (!Queued)
                       qCWarning(lcInput).noquote()
                           << "cannot ask for" << OwnService
                           << "on the session bus, so Murel's GNOME Shell extension will not "
                              "answer: the corner and the panel are unavailable"
                           << (Reply.isError() ? Reply.error().message() : QString());
                     else if (Answer == 2)
                       qCInfo(lcInput).noquote()
                           << "another process holds" << OwnService
                           << "; Murel's GNOME Shell extension answers Murel all the same";
                     NameOwned(Queued);
                   });
}

TGnomePlatform::~TGnomePlatform() {
  // The surfaces belong to forms that are gone by now; their watches too.
  Side.reset();
}

void TGnomePlatform::TellUserAboutExtension() {
  ExtensionNotice = std::make_unique<TGnomeExtensionNotice>(Bus);
}

void TGnomePlatform::ExtensionThere(bool There) {
  if (ExtensionNotice) ExtensionNotice->ExtensionThere(There);
}

void TGnomePlatform::Call(const QString& Method, const QList<QVariant>& Args,
                          std::function<void(const QDBusMessage&)> Done) {
  // To the shell's own connection, never to whoever holds the name by then.
  QDBusMessage Message =
      QDBusMessage::createMethodCall(ShellUnique, ShellPath, ShellInterface, Method);
  Message.setArguments(Args);
  auto* Watcher = new QDBusPendingCallWatcher(Bus.asyncCall(Message), Side.get());
  QObject::connect(
      Watcher, &QDBusPendingCallWatcher::finished, Side.get(),
      [this, Method, Done = std::move(Done), Sent = Generation](QDBusPendingCallWatcher* Call) {
        Call->deleteLater();
        // An answer meant for an extension since gone.
        if (Sent != Generation) return;
        const QDBusMessage Reply = Call->reply();
        if (Reply.type() == QDBusMessage::ErrorMessage)
          qCWarning(lcInput).noquote() << "Murel's GNOME Shell extension failed" << Method
                                       << Reply.errorName() << Reply.errorMessage();
        if (Done) Done(Reply);
      });
}

void TGnomePlatform::ShellGone() {
  if (ShellUnique.isEmpty()) return;
  ShellUnique.clear();
  Ready = false;
  ++Generation;
  AtHotSpot = false;
  WatchSent = false;
  for (const auto& [Id, Surface] : Surfaces) Surface->Lost();
  qCInfo(lcInput) << "Murel's GNOME Shell extension left the bus; waiting for it to return";
  Notify();
}

void TGnomePlatform::ShellOwner(const QString& Owner) {
  if (Owner.isEmpty() || !ShellUnique.isEmpty()) return;
  ShellUnique = Owner;
  if (NameHeld) SendAll();
}

void TGnomePlatform::NameOwned(bool Owned) {
  NameHeld = Owned;
  if (NameHeld && !ShellUnique.isEmpty() && !Ready) SendAll();
}

void TGnomePlatform::SendAll() {
  Ready = true;
  ++Generation;
  qCInfo(lcInput) << "Murel's GNOME Shell extension shows the corner and the panel";
  ExtensionThere(true);
  SendHotSpot();
  for (const auto& [Id, Surface] : Surfaces) Surface->Resend();
  UpdateWatch(true);
  const uint64_t Asked = Generation;
  Call(QStringLiteral("GetPointer"), {}, [this, Asked](const QDBusMessage& Reply) {
    // A report that came meanwhile is newer.
    if (Reply.type() != QDBusMessage::ReplyMessage || PointerPos || Asked != Generation) return;
    const QList<QVariant> Args = Reply.arguments();
    if (Args.size() == 3) PointerReport(QPoint(Args[0].toInt(), Args[1].toInt()), Args[2].toUInt());
  });
}

void TGnomePlatform::SendHotSpot() {
  if (!Ready) return;
  Call(QStringLiteral("SetHotSpot"),
       {HotSpot.has_value(), HotSpot.value_or(QPoint()).x(), HotSpot.value_or(QPoint()).y()});
}

void TGnomePlatform::SetHotSpot(std::optional<QPoint> NewHotSpot) {
  if (NewHotSpot == HotSpot) return;
  HotSpot = NewHotSpot;
  AtHotSpot = false;
  SendHotSpot();
  UpdateWatch();
}

void TGnomePlatform::WatchHiddenMode(std::optional<THiddenKeys> Keys) {
  if (Keys == HiddenKeys) return;
  HiddenKeys = Keys;
  UpdateWatch();
}

void TGnomePlatform::UpdateWatch(bool Force) {
  bool Shown = AtHotSpot;
  for (const auto& [Id, Surface] : Surfaces)
    Shown = Shown || (Surface->Reactive() && Surface->Mapped());
  // Every motion while the panel is up (or about to come up), so that the
  // corner sees the pointer leave; with the panel down, only hidden mode's
  // motion, while its keys are held.
  std::pair<uint32_t, uint32_t> Wanted{WatchNone, 0};
  if (Shown)
    Wanted = {WatchAll, 0};
  else if (HiddenKeys)
    Wanted = {WatchHeld,
              ControlBit | (HiddenKeys->Shift ? ShiftBit : 0) | (HiddenKeys->Alt ? AltBit : 0)};
  if (Wanted.first == WatchNone) {
    // Nothing is reported any more: the keys last seen may not hold.
    Modifiers = 0;
  }
  if (!Ready || (!Force && WatchSent && Wanted == SentWatch)) return;
  SentWatch = Wanted;
  WatchSent = true;
  Call(QStringLiteral("WatchPointer"), {Wanted.first, Wanted.second});
}

void TGnomePlatform::SurfaceChanged() { UpdateWatch(); }

void TGnomePlatform::AddSurface(TGnomeSurface* Surface) { Surfaces[Surface->Id()] = Surface; }

void TGnomePlatform::RemoveSurface(TGnomeSurface* Surface) {
  Surfaces.erase(Surface->Id());
  UpdateWatch();
}

void TGnomePlatform::Signal(const QDBusMessage& Message) {
  // Signals count from the shell's connection alone, once it has been
  // given our state.
  if (!Ready || Message.service() != ShellUnique) return;
  const QList<QVariant> Args = Message.arguments();
  const QString& Name = Message.member();
  if (Name == QLatin1String("Pointer")) {
    if (Args.size() == 3) PointerReport(QPoint(Args[0].toInt(), Args[1].toInt()), Args[2].toUInt());
    return;
  }
  if (Name == QLatin1String("HotSpotEntered")) {
    if (!HotSpot) return;
    AtHotSpot = true;
    UpdateWatch();
    Notify();
    return;
  }
  if (Args.isEmpty()) return;
  const auto Found = Surfaces.find(Args[0].toUInt());
  if (Found == Surfaces.end()) return;
  TGnomeSurface* Surface = Found->second;
  const auto Pos = [&Args] { return QPointF(Args.value(1).toDouble(), Args.value(2).toDouble()); };
  if (Name == QLatin1String("PointerEnter") && Args.size() == 3) {
    Surface->PointerEnter(Pos());
  } else if (Name == QLatin1String("PointerMotion") && Args.size() == 3) {
    Surface->PointerMotion(Pos());
  } else if (Name == QLatin1String("PointerButton") && Args.size() == 3) {
    const Qt::MouseButton Button = ButtonOf(Args[1].toUInt());
    if (Button == Qt::NoButton) return;
    const uint32_t Bit = Button == Qt::LeftButton ? LeftButtonBit : 0;
    Modifiers = Args[2].toBool() ? (Modifiers | Bit) : (Modifiers & ~Bit);
    Surface->PointerButton(Button, Args[2].toBool());
  } else if (Name == QLatin1String("PointerWheel") && Args.size() == 3) {
    Surface->PointerWheel(QPoint(Args[1].toInt(), Args[2].toInt()));
  } else if (Name == QLatin1String("PointerLeave")) {
    Surface->PointerLeave();
  } else {
    return;
  }
  Notify();
}

void TGnomePlatform::PointerReport(QPoint Pos, uint32_t NewModifiers) {
  PointerPos = Pos;
  Modifiers = NewModifiers;
  if (AtHotSpot && Pos != HotSpot) {
    AtHotSpot = false;
    UpdateWatch();
  }
  Notify();
}

void TGnomePlatform::Notify() {
  // A copy: a listener may end its watch.
  const auto Now = Listeners;
  for (const auto& [Key, Listener] : Now) Listener();
}

std::unique_ptr<QObject> TGnomePlatform::WatchRawInput(std::function<void()> OnInput) {
  return std::make_unique<TGnomeInputWatch>(*this, std::move(OnInput));
}

std::unique_ptr<QObject> TGnomePlatform::WatchWarps(std::function<void()>) {
  // A warp is reported as motion like any other, and reaches the sensor.
  return std::make_unique<QObject>();
}

std::unique_ptr<TFormSurface> TGnomePlatform::CreateFormSurface(QWidget* Form) {
  // A form that never takes the focus (the indicator, shown while the user
  // types elsewhere) lets the pointer through to what lies below.
  const bool Reactive = !Form->testAttribute(Qt::WA_ShowWithoutActivating);
  return std::make_unique<TGnomeSurface>(*this, Form, NextId++, Reactive);
}

bool TGnomePlatform::PlacesPopupMenus() const {
  // Qt on Wayland places a popup only beside a window of the program's; the
  // shell's tray host draws the menu itself.
  return QGuiApplication::platformName() != QLatin1String("wayland");
}

void TGnomePlatform::ReadInputDevices(const QString& Recording) {
  DevicesRequested = true;
#ifdef MUREL_GNOME_INPUT_DEVICES
  Devices = TInputDevices::Open(
      Recording, ScreenRect().size(),
      QStringLiteral("hidden mode's arrow keys and M stay off, while Ctrl, Shift, Alt and the "
                     "pointer still work through Murel's GNOME Shell extension"));
  if (Devices) Devices->SetListener([this] { Notify(); });
#else
  (void)Recording;
  qCWarning(lcInput) << "this build cannot read the input devices (no libinput headers): hidden "
                        "mode's arrow keys and M are unavailable on GNOME";
#endif
}

TPointerState TGnomePlatform::QueryPointer() {
  TPointerState State;
  State.Pos = AtHotSpot && HotSpot ? *HotSpot : PointerPos.value_or(Nowhere);
  State.LeftDown = Modifiers & LeftButtonBit;
  State.Ctrl = Modifiers & ControlBit;
  State.Shift = Modifiers & ShiftBit;
  State.Alt = Modifiers & AltBit;
#ifdef MUREL_GNOME_INPUT_DEVICES
  if (Devices) {
    const TDeviceInput& Input = Devices->Input();
    State.Ctrl = State.Ctrl || Input.IsDown(VK_CONTROL);
    State.Shift = State.Shift || Input.IsDown(VK_SHIFT);
    State.Alt = State.Alt || Input.IsDown(VK_MENU);
  }
#endif
  return State;
}

TKeySet TGnomePlatform::QueryKeys() {
#ifdef MUREL_GNOME_INPUT_DEVICES
  if (Devices) return Devices->Input().Keys();
#endif
  return {};
}

#include "GnomePlatform.moc"
