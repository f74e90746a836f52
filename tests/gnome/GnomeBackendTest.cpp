// The GNOME backend against a stand-in for Murel's shell extension on a
// session bus of the test's own: what the backend sends it, and what its
// signals become on the form's widgets.
#include "common/PrivateBus.h"
#include "platform/gnome/GnomeExtensionAdvice.h"
#include "platform/gnome/GnomePlatform.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString ShellPath = QStringLiteral("/org/murel/Shell");
const QString ShellInterface = QStringLiteral("org.murel.Shell1");

// Tests run the backend and the fake shell on one thread, so nothing arrives unless this loop
// pumps events. The condition is tested before the deadline, so one that already holds passes even
// with Ms at 0. A timeout returns false and leaves the failure to the caller's assertion.
bool Eventually(const std::function<bool()>& Condition, int Ms = 5000) {
  QDeadlineTimer Deadline(Ms);
  while (!Condition()) {
    if (Deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Lets the event loop run for a while: for what must not happen.
void Settle(int Ms = 200) {
  // There is no early way out, so a call costs its full time; a count checked afterwards has had
  // that long to go wrong.
  QDeadlineTimer Deadline(Ms);
  while (!Deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The extension as the contract describes it: answers only a caller queued
// for Murel's name (every connection here is of the same program), signals
// to that caller alone. Hung, it answers nothing.
class TFakeShell : public QDBusVirtualObject {
 public:
  explicit TFakeShell(QDBusConnection Bus) : Bus(std::move(Bus)) {}
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& Message, const QDBusConnection&) override {
    // Returning false leaves the message unhandled, so QtDBus answers it with an error itself and
    // it is neither recorded nor counted as refused.
    if (Message.interface() != ShellInterface) return false;
    // ListQueuedOwners names the owner and those waiting behind it, so Murel is accepted even
    // while another connection holds its name. The blocking call cannot deadlock, because the bus
    // daemon that answers it is a separate process.
    QDBusMessage Ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListQueuedOwners"));
    Ask << TGnomePlatform::OwnService;
    // value(0) yields an empty variant when the reply has no arguments. The queue is then empty
    // and the caller is refused.
    const QStringList Queue = Bus.call(Ask).arguments().value(0).toStringList();
    const QString Owner = Message.service();
    if (!Queue.contains(Owner)) {
      ++Refused;
      Bus.send(Message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("not Murel")));
      return true;
    }
    // Kept for Emit, which addresses its signals to the last accepted caller. The call is recorded
    // before Hung is looked at, so tests can count what reached a shell that does not answer.
    Murel = Owner;
    Calls << Message;
    if (Hung) {
      Unanswered << Message;
      return true;
    }
    Answer(Message);
    return true;
  }
  void Answer(const QDBusMessage& Message) {
    // GetPointer is the one call whose reply carries data: x, y and a modifier mask, here 0 for
    // nothing held. The others get an empty reply, which just tells the backend that the call was
    // taken.
    if (Message.member() == QLatin1String("GetPointer"))
      Bus.send(Message.createReply({Cursor.x(), Cursor.y(), 0u}));
    else
      Bus.send(Message.createReply());
  }
  void AnswerAll() {
    // Hung is cleared first, so calls that arrive from now on are answered at once; the waiting
    // ones are answered in the order they came.
    Hung = false;
    for (const QDBusMessage& Message : std::as_const(Unanswered)) Answer(Message);
    Unanswered.clear();
  }
  // Murel is empty until a call has been accepted, so a test must wait for the backend's first
  // call before it emits, or set Murel itself.
  void Emit(const char* Name, const QList<QVariant>& Args = {}) {
    QDBusMessage Signal =
        QDBusMessage::createTargetedSignal(Murel, ShellPath, ShellInterface, QLatin1String(Name));
    Signal.setArguments(Args);
    Bus.send(Signal);
  }
  QList<QDBusMessage> Named(const char* Member) const {
    QList<QDBusMessage> Found;
    for (const QDBusMessage& Call : Calls)
      if (Call.member() == QLatin1String(Member)) Found << Call;
    return Found;
  }
  // An empty list stands for no such call yet. Comparing the result inside Eventually therefore
  // just stays false until the call arrives.
  QList<QVariant> Last(const char* Member) const {
    const QList<QDBusMessage> Found = Named(Member);
    return Found.isEmpty() ? QList<QVariant>() : Found.last().arguments();
  }

  QDBusConnection Bus;
  QList<QDBusMessage> Calls;
  QList<QDBusMessage> Unanswered;
  QString Murel;
  QPoint Cursor{700, 500};
  bool Hung = false;
  // Tests expect 0 here, which shows that the backend was queued for its name before its first
  // call to the shell.
  int Refused = 0;
};

// What a widget of the form is told.
class TRecorder : public QWidget {
 public:
  using QWidget::QWidget;
  struct TSeen {
    QEvent::Type Type = QEvent::None;
    QPointF Pos;
    QPointF Global;
    Qt::MouseButton Button = Qt::NoButton;
    QPoint Angle;
  };
  void Add(QEvent::Type Type, QPointF Pos = {}, QPointF Global = {},
           Qt::MouseButton Button = Qt::NoButton, QPoint Angle = {}) {
    Seen.push_back(TSeen{Type, Pos, Global, Button, Angle});
  }
  std::vector<TSeen> Seen;
  std::vector<QEvent::Type> Types() const {
    std::vector<QEvent::Type> All;
    for (const TSeen& S : Seen) All.push_back(S.Type);
    return All;
  }

 protected:
  // Events are recorded before QWidget handles them, and just the pointer kinds listed; paint,
  // show and resize events pass unrecorded, so Seen can be compared exactly.
  bool event(QEvent* Event) override {
    switch (Event->type()) {
      case QEvent::Enter: {
        auto* E = static_cast<QEnterEvent*>(Event);
        Add(Event->type(), E->position(), E->globalPosition());
        break;
      }
      case QEvent::Leave:
        Add(Event->type());
        break;
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: {
        auto* E = static_cast<QMouseEvent*>(Event);
        Add(Event->type(), E->position(), E->globalPosition(), E->button());
        break;
      }
      case QEvent::Wheel: {
        auto* E = static_cast<QWheelEvent*>(Event);
        Seen.push_back(
            {Event->type(), E->position(), E->globalPosition(), Qt::NoButton, E->angleDelta()});
        // Accepted and finished here, because QWidget's own wheel handling ignores the event and
        // Qt would then offer it to the parent form.
        Event->accept();
        return true;
      }
      default:
        break;
    }
    return QWidget::event(Event);
  }
};

// A form as the panel is one: a coloured background and a widget on it.
struct TForm {
  TForm() {
    Form.setAutoFillBackground(true);
    SetColour(Qt::red);
    Form.resize(200, 100);
    Child = new TRecorder(&Form);
    // The offset is what the pointer tests reckon with: form point (60, 30) is (10, 10) in the
    // child. The form's top left pixel lies outside the child, so it shows the plain background
    // colour that the Draw tests look at.
    Child->setGeometry(50, 20, 100, 50);
    // As the panel's meter follows the pointer without a button held.
    Child->setMouseTracking(true);
  }
  void SetColour(QColor Colour) {
    QPalette Palette = Form.palette();
    Palette.setColor(QPalette::Window, Colour);
    Form.setPalette(Palette);
  }
  // As TForm::Apply shows a form on a surface.
  void Show(TFormSurface& Surface, QRect Bounds) {
    // Size and visibility come before Place, so the surface is placed with a form that already has
    // its final size.
    Form.resize(Bounds.size());
    Form.setVisible(true);
    Surface.Place(Bounds);
  }
  QWidget Form;
  TRecorder* Child = nullptr;
};

class GnomeBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Daemon.Start()) << "dbus-daemon: " << Daemon.Error().toStdString();
    Address = Daemon.Address();
    // QtDBus keeps connections by name for the whole process, and connectToBus hands back an
    // existing one of the same name. A new number per test keeps a test from getting a connection
    // to an earlier daemon.
    ++Round;
    MurelName = QStringLiteral("murel-%1").arg(Round);
  }
  void TearDown() override {
    // The order matters: the platform goes while its connection and the fake shell still exist,
    // then the shell, then Murel's connection, and last the daemon that serves them. Surfaces are
    // locals of the test body, so they are gone before this runs.
    Platform.reset();
    StopShell();
    QDBusConnection::disconnectFromBus(MurelName);
    Daemon.Stop();
  }

  // The extension starts (again): a connection of its own with its name.
  void StartShell() {
    // Starts tells restarts within one test apart: the second start in round 3 is "shell-3-2", a
    // fresh connection with a new unique name on the bus.
    ShellName = QStringLiteral("shell-%1-%2").arg(Round).arg(++Starts);
    QDBusConnection Bus = QDBusConnection::connectToBus(Address, ShellName);
    ASSERT_TRUE(Bus.isConnected());
    Shell = std::make_unique<TFakeShell>(Bus);
    // The object is registered before the names are taken, so a backend that reacts to a name
    // appearing finds something there to answer it. Both names sit on one connection, which is how
    // the backend tells the shell's extension from an impostor.
    ASSERT_TRUE(Bus.registerVirtualObject(ShellPath, Shell.get()));
    ASSERT_TRUE(Bus.registerService(TGnomePlatform::GnomeShellService));
    ASSERT_TRUE(Bus.registerService(TGnomePlatform::ShellService));
  }
  // The extension's process leaves the bus.
  void StopShell() {
    // A test may have stopped the shell already, and TearDown calls this again regardless.
    if (!Shell) return;
    Shell->Bus.unregisterObject(ShellPath);
    // This drops the name from QtDBus, but the connection closes only when its last copy is gone.
    // The fake holds one in Bus, so the bus sees the shell leave after the reset below.
    QDBusConnection::disconnectFromBus(ShellName);
    Shell.reset();
  }
  void StartMurel() {
    Platform = std::make_unique<TGnomePlatform>(QDBusConnection::connectToBus(Address, MurelName));
  }
  void Connect() {
    StartShell();
    StartMurel();
    ASSERT_TRUE(Eventually([&] { return Platform->Connected(); }));
  }
  QPoint Cursor() { return static_cast<TPlatform&>(*Platform).GetCursorPos(); }
  bool Key(int VirtualKey) { return static_cast<TPlatform&>(*Platform).IsKeyDown(VirtualKey); }
  // The last WatchPointer asked for, as mode and modifiers.
  std::pair<uint32_t, uint32_t> PointerWatch() {
    const QList<QVariant> Args = Shell->Last("WatchPointer");
    // No test expects 99, so a missing call cannot be mistaken for the mode 0, modifiers 0 that
    // means no watching.
    if (Args.size() != 2) return {99, 99};
    return {Args[0].toUInt(), Args[1].toUInt()};
  }

  TPrivateBus Daemon;
  QString Address;
  QString MurelName;
  QString ShellName;
  int Starts = 0;
  static inline int Round = 0;
  std::unique_ptr<TFakeShell> Shell;
  std::unique_ptr<TGnomePlatform> Platform;
};

TEST_F(GnomeBackend, PlacesAndDrawsOnlyNewPictures) {
  Connect();
  TForm Panel;
  std::unique_ptr<TFormSurface> Surface = Platform->CreateFormSurface(&Panel.Form);
  Panel.Show(*Surface, QRect(10, 20, 200, 100));
  ASSERT_TRUE(Eventually([&] { return Shell->Named("Draw").size() == 1; }));
  // The arguments are the surface's number, x, y, width, height and whether the actor takes the
  // pointer; the indicator's test expects false for the last.
  EXPECT_EQ(Shell->Last("Place"), (QList<QVariant>{0u, 10, 20, 200, 100, true}));
  const QList<QVariant> Draw = Shell->Last("Draw");
  ASSERT_EQ(Draw.size(), 5);
  EXPECT_EQ(Draw[0].toUInt(), 0u);
  EXPECT_EQ(Draw[1].toInt(), 200);
  EXPECT_EQ(Draw[2].toInt(), 100);
  // Bytes per row: 200 pixels of 4 bytes, without padding, so the 100 rows below make 80000 bytes.
  EXPECT_EQ(Draw[3].toInt(), 800);
  const QByteArray Pixels = Draw[4].toByteArray();
  ASSERT_EQ(Pixels.size(), 800 * 100);
  // Opaque red, premultiplied ARGB32 in memory order B, G, R, A.
  EXPECT_EQ(Pixels.left(4), QByteArray("\x00\x00\xff\xff", 4));

  // A repaint that changes nothing is not sent; a burst of changes is sent
  // as its last picture, once.
  Panel.Form.update();
  Settle();
  EXPECT_EQ(Shell->Named("Draw").size(), 1);
  // The event loop does not run between the two colours, so green is never painted and the next
  // picture is blue.
  Panel.SetColour(Qt::green);
  Panel.Form.update();
  Panel.SetColour(Qt::blue);
  Panel.Form.update();
  ASSERT_TRUE(Eventually([&] { return Shell->Named("Draw").size() == 2; }));
  // Waiting for the count to reach 2 would not notice a third Draw that comes later; this gives it
  // time to show up.
  Settle();
  EXPECT_EQ(Shell->Named("Draw").size(), 2);
  EXPECT_EQ(Shell->Last("Draw")[4].toByteArray().left(4), QByteArray("\xff\x00\x00\xff", 4));

  // Hidden, then the surface goes: the actor is hidden once.
  Surface->Place(QRect());
  ASSERT_TRUE(Eventually([&] { return Shell->Named("Place").size() == 2; }));
  EXPECT_EQ(Shell->Last("Place"), (QList<QVariant>{0u, 0, 0, 0, 0, true}));
  Surface.reset();
  Settle();
  EXPECT_EQ(Shell->Named("Place").size(), 2);
  EXPECT_EQ(Shell->Refused, 0);
}

TEST_F(GnomeBackend, PointerOverTheActorReachesTheWidgets) {
  Connect();
  TForm Panel;
  std::unique_ptr<TFormSurface> Surface = Platform->CreateFormSurface(&Panel.Form);
  Panel.Show(*Surface, QRect(300, 0, 200, 100));
  int Woken = 0;
  const std::unique_ptr<QObject> Listening = Platform->WatchRawInput([&] { ++Woken; });
  ASSERT_TRUE(Eventually([&] { return !Shell->Named("Draw").isEmpty(); }));

  using T = QEvent::Type;
  struct TCase {
    const char* Signal;
    QList<QVariant> Args;
    std::vector<T> Expected;
  };
  // The cases build on one another and must stay in this order: the pointer enters before it
  // moves, the left button goes down before it comes up, and leaving comes last.
  const TCase Cases[] = {
      {"PointerEnter", {0u, 60.0, 30.0}, {T::Enter, T::MouseMove}},
      {"PointerMotion", {0u, 70.5, 40.0}, {T::MouseMove}},
      {"PointerButton", {0u, 1u, true}, {T::MouseButtonPress}},
      {"PointerButton", {0u, 1u, false}, {T::MouseButtonRelease}},
      // A release whose press the actor never saw is nobody's.
      {"PointerButton", {0u, 3u, false}, {}},
      {"PointerWheel", {0u, 0, -120}, {T::Wheel}},
      // Another surface's events are not this form's.
      {"PointerMotion", {7u, 1.0, 1.0}, {}},
      {"PointerLeave", {0u}, {T::Leave}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Signal);
    Panel.Child->Seen.clear();
    Shell->Emit(Case.Signal, Case.Args);
    if (Case.Expected.empty()) {
      Settle(100);
      EXPECT_TRUE(Panel.Child->Seen.empty());
      continue;
    }
    // The wait accepts more events than expected, so that a surplus fails at the exact comparison
    // below with the list of types, not as a timeout. The short Settle lets late ones in.
    ASSERT_TRUE(Eventually([&] { return Panel.Child->Seen.size() >= Case.Expected.size(); }));
    Settle(20);
    EXPECT_EQ(Panel.Child->Types(), Case.Expected);
  }
  // In the widget's own pixels and in the screen's.
  Panel.Child->Seen.clear();
  Shell->Emit("PointerEnter", {0u, 60.0, 30.0});
  ASSERT_TRUE(Eventually([&] { return Panel.Child->Seen.size() == 2; }));
  // The second event seen is the move that follows Enter. The child sits at (50, 20), so (60, 30)
  // on the form is (10, 10) in it; the form is placed at (300, 0), which makes it (360, 30) on the
  // screen.
  EXPECT_EQ(Panel.Child->Seen[1].Pos, QPointF(10, 10));
  EXPECT_EQ(Panel.Child->Seen[1].Global, QPointF(360, 30));
  Shell->Emit("PointerWheel", {0u, 0, 240});
  ASSERT_TRUE(Eventually([&] { return Panel.Child->Seen.size() == 3; }));
  EXPECT_EQ(Panel.Child->Seen[2].Angle, QPoint(0, 240));
  // Every event over the actor wakes the tick.
  EXPECT_GE(Woken, 8);
}

TEST_F(GnomeBackend, HotSpotOpensAsTheCornerDoes) {
  Connect();
  TForm Panel;
  std::unique_ptr<TFormSurface> Surface = Platform->CreateFormSurface(&Panel.Form);
  int Woken = 0;
  const std::unique_ptr<QObject> Listening = Platform->WatchRawInput([&] { ++Woken; });
  Surface->SetHotSpot(QPoint(0, 0));
  ASSERT_TRUE(Eventually([&] { return Shell->Last("SetHotSpot") == QList<QVariant>{true, 0, 0}; }));
  // The pointer at start, from the extension's answer.
  ASSERT_TRUE(Eventually([&] { return Cursor() == QPoint(700, 500); }));
  EXPECT_EQ(PointerWatch(), std::make_pair(0u, 0u));

  Woken = 0;
  Shell->Emit("HotSpotEntered");
  ASSERT_TRUE(Eventually([&] { return Woken > 0; }));
  // HotSpotEntered carries no position: the backend takes the cursor to be at the hot spot it had
  // set, until a Pointer report says otherwise.
  EXPECT_EQ(Cursor(), QPoint(0, 0));
  // Until the panel is up the pointer is followed, so that a pointer that
  // moves on at once is seen to.
  ASSERT_TRUE(Eventually([&] { return PointerWatch().first == 1; }));
  Shell->Emit("Pointer", {40, 3, 0u});
  ASSERT_TRUE(Eventually([&] { return Cursor() == QPoint(40, 3); }));
  ASSERT_TRUE(Eventually([&] { return PointerWatch().first == 0; }));

  // Moved elsewhere, and taken away.
  Surface->SetHotSpot(QPoint(1919, 0));
  ASSERT_TRUE(Eventually([&] {
    return Shell->Last("SetHotSpot") == QList<QVariant>{true, 1919, 0};
  }));
  Surface->SetHotSpot(std::nullopt);
  ASSERT_TRUE(Eventually([&] {
    return Shell->Last("SetHotSpot") == QList<QVariant>{false, 0, 0};
  }));
  // A sensor no longer there reports nothing that counts.
  Shell->Emit("HotSpotEntered");
  Settle();
  // Still where the last Pointer report put it, not at (0, 0) or (1919, 0), the two places the hot
  // spot had.
  EXPECT_EQ(Cursor(), QPoint(40, 3));
}

TEST_F(GnomeBackend, WatchesThePointerOnlyAsLongAsNeeded) {
  Connect();
  TForm Panel;
  std::unique_ptr<TFormSurface> Surface = Platform->CreateFormSurface(&Panel.Form);
  int Woken = 0;
  const std::unique_ptr<QObject> Listening = Platform->WatchRawInput([&] { ++Woken; });
  ASSERT_TRUE(Eventually([&] { return !Shell->Named("WatchPointer").isEmpty(); }));

  struct TCase {
    const char* What;
    std::function<void()> Do;
    std::pair<uint32_t, uint32_t> Expected;
  };
  // Each case starts from the state the one before left. Modifiers are a sum of Shift 1, Ctrl 4
  // and Alt 8, so Ctrl+Shift+Alt is 13. A shown panel takes precedence with mode 1, and hiding it
  // brings back the hidden mode's 2 and 13, which was still wanted.
  const TCase Cases[] = {
      {"hidden mode, Ctrl", [&] { Platform->WatchHiddenMode(THiddenKeys{}); }, {2u, 4u}},
      {"hidden mode, Ctrl+Shift+Alt",
       [&] {
         Platform->WatchHiddenMode(THiddenKeys{true, true});
       },
       {2u, 13u}},
      {"panel shown", [&] { Panel.Show(*Surface, QRect(0, 0, 200, 100)); }, {1u, 0u}},
      {"panel hidden", [&] { Surface->Place(QRect()); }, {2u, 13u}},
      {"hidden mode off", [&] { Platform->WatchHiddenMode(std::nullopt); }, {0u, 0u}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    Case.Do();
    EXPECT_TRUE(Eventually([&] { return PointerWatch() == Case.Expected; }));
  }
  // The same wish twice is sent once.
  const qsizetype Sent = Shell->Named("WatchPointer").size();
  Platform->WatchHiddenMode(std::nullopt);
  Settle();
  EXPECT_EQ(Shell->Named("WatchPointer").size(), Sent);

  // Reports carry the modifiers and the left button, and wake the tick
  // each time: nothing polls.
  Platform->WatchHiddenMode(THiddenKeys{true, false});
  // Reset so that the exact counts below hold: one report, one wake.
  Woken = 0;
  Shell->Emit("Pointer", {100, 200, 4u | 1u | 256u});
  ASSERT_TRUE(Eventually([&] { return Woken == 1; }));
  EXPECT_EQ(Cursor(), QPoint(100, 200));
  EXPECT_TRUE(Key(VK_CONTROL));
  EXPECT_TRUE(Key(VK_SHIFT));
  EXPECT_FALSE(Key(VK_MENU));
  EXPECT_TRUE(Key(VK_LBUTTON));
  Shell->Emit("Pointer", {101, 200, 8u});
  ASSERT_TRUE(Eventually([&] { return Woken == 2; }));
  // A report replaces the whole key state: 8 is Alt alone, so Ctrl from the report before is up
  // again.
  EXPECT_FALSE(Key(VK_CONTROL));
  EXPECT_TRUE(Key(VK_MENU));
  // Arrow keys and M are nobody's to report without the input devices.
  EXPECT_FALSE(Key(VK_UP));
}

TEST_F(GnomeBackend, AHungShellBlocksNothing) {
  StartShell();
  // Set before Murel starts, so that even its first call goes unanswered and being connected
  // cannot depend on a reply.
  Shell->Hung = true;
  StartMurel();
  TForm Panel;
  std::unique_ptr<TFormSurface> Surface = Platform->CreateFormSurface(&Panel.Form);
  ASSERT_TRUE(Eventually([&] { return Platform->Connected(); }));
  QElapsedTimer Clock;
  Clock.start();
  Panel.Show(*Surface, QRect(0, 0, 200, 100));
  Surface->SetHotSpot(QPoint(0, 0));
  ASSERT_TRUE(Eventually([&] { return Shell->Named("Draw").size() == 1; }));
  // Repaints while the picture is not taken: none is sent, the newest is
  // kept for later.
  for (const QColor Colour : {Qt::green, Qt::blue, Qt::yellow}) {
    Panel.SetColour(Colour);
    Panel.Form.update();
    // Runs the loop for each colour, so that the form really repaints three times, unlike the
    // burst in the first test.
    QApplication::processEvents();
  }
  Settle(300);
  EXPECT_EQ(Shell->Named("Draw").size(), 1);
  // Everything above took the event loop's time, not a call's timeout.
  EXPECT_LT(Clock.elapsed(), 3000);

  Shell->AnswerAll();
  // The answer to the first Draw releases just one more, with the newest picture; green and blue
  // are skipped.
  ASSERT_TRUE(Eventually([&] { return Shell->Named("Draw").size() == 2; }));
  // Yellow, B, G, R, A.
  EXPECT_EQ(Shell->Last("Draw")[4].toByteArray().left(4), QByteArray("\x00\xff\xff\xff", 4));
}

TEST_F(GnomeBackend, ReconnectsWhenTheShellComesBack) {
  Connect();
  TForm Panel;
  std::unique_ptr<TFormSurface> Surface = Platform->CreateFormSurface(&Panel.Form);
  Surface->SetHotSpot(QPoint(0, 0));
  Panel.Show(*Surface, QRect(0, 0, 200, 100));
  ASSERT_TRUE(Eventually([&] { return !Shell->Named("Draw").isEmpty(); }));

  StopShell();
  ASSERT_TRUE(Eventually([&] { return !Platform->Connected(); }));
  // Changes while it is away are sent when it is back.
  Panel.Show(*Surface, QRect(5, 6, 200, 100));
  Settle(100);

  // This is a new fake with empty lists, so what is found below was sent after the return. The
  // picture has not changed since the first shell had it, yet it must be drawn again, as the new
  // shell holds nothing.
  StartShell();
  ASSERT_TRUE(Eventually([&] { return Platform->Connected(); }));
  ASSERT_TRUE(Eventually([&] { return !Shell->Named("Draw").isEmpty(); }));
  EXPECT_EQ(Shell->Last("SetHotSpot"), (QList<QVariant>{true, 0, 0}));
  EXPECT_EQ(Shell->Last("Place"), (QList<QVariant>{0u, 5, 6, 200, 100, true}));
  EXPECT_EQ(PointerWatch(), std::make_pair(1u, 0u));
  EXPECT_EQ(Shell->Named("GetPointer").size(), 1);
  EXPECT_EQ(Shell->Refused, 0);
}

// Another process on either name: the one on the extension's name (not the
// shell's connection) is sent nothing and its signals count for nothing;
// the one on Murel's own name keeps Murel from nothing.
TEST_F(GnomeBackend, TrustsOnlyTheShellsConnectionAndOutwaitsASquatterOfItsName) {
  QDBusConnection Squatter = QDBusConnection::connectToBus(Address, QStringLiteral("squatter"));
  auto* Impostor = new TFakeShell(Squatter);
  const std::unique_ptr<TFakeShell> Owned(Impostor);
  ASSERT_TRUE(Squatter.registerVirtualObject(ShellPath, Impostor));
  // The impostor holds the extension's name without GNOME Shell's own, so the two names are not on
  // one connection.
  ASSERT_TRUE(Squatter.registerService(TGnomePlatform::ShellService));
  ASSERT_TRUE(Squatter.registerService(TGnomePlatform::OwnService));
  StartMurel();
  TForm Panel;
  std::unique_ptr<TFormSurface> Surface = Platform->CreateFormSurface(&Panel.Form);
  Surface->SetHotSpot(QPoint(0, 0));
  Panel.Show(*Surface, QRect(0, 0, 200, 100));
  Settle(300);
  EXPECT_FALSE(Platform->Connected());
  // Both checks are needed: the fake puts an accepted call in Calls and any other in Refused, so
  // together they show that nothing was sent to it.
  EXPECT_TRUE(Impostor->Calls.isEmpty());
  EXPECT_EQ(Impostor->Refused, 0) << "Murel called the impostor";

  // The shell's extension, on the shell's connection, once the name is free.
  Squatter.unregisterService(TGnomePlatform::ShellService);
  StartShell();
  ASSERT_TRUE(Eventually([&] { return Platform->Connected(); }));
  ASSERT_TRUE(Eventually([&] { return !Shell->Named("Draw").isEmpty(); }));
  EXPECT_EQ(Shell->Last("SetHotSpot"), (QList<QVariant>{true, 0, 0}));
  // The squatter still owns Murel's name, so no refusal means that the fake found the backend
  // waiting in the queue behind it.
  EXPECT_EQ(Shell->Refused, 0);
  EXPECT_EQ(Squatter.interface()->serviceOwner(TGnomePlatform::OwnService).value(),
            Squatter.baseService())
      << "the squatter lost Murel's name";

  // Signals from another connection count for nothing.
  Impostor->Murel = QDBusConnection(MurelName).baseService();
  Impostor->Emit("HotSpotEntered");
  Settle();
  EXPECT_NE(Cursor(), QPoint(0, 0));
  Shell->Emit("HotSpotEntered");
  EXPECT_TRUE(Eventually([&] { return Cursor() == QPoint(0, 0); }));
  // The object is unregistered while it still exists; Owned deletes it when the test ends.
  Squatter.unregisterObject(ShellPath);
  QDBusConnection::disconnectFromBus(QStringLiteral("squatter"));
}

TEST_F(GnomeBackend, TheIndicatorLetsThePointerThrough) {
  Connect();
  TForm Panel;
  TForm Indicator;
  Indicator.Form.setAttribute(Qt::WA_ShowWithoutActivating);
  std::unique_ptr<TFormSurface> PanelSurface = Platform->CreateFormSurface(&Panel.Form);
  std::unique_ptr<TFormSurface> IndicatorSurface = Platform->CreateFormSurface(&Indicator.Form);
  Indicator.Show(*IndicatorSurface, QRect(900, 800, 60, 30));
  ASSERT_TRUE(Eventually([&] { return !Shell->Named("Place").isEmpty(); }));
  // Surfaces are numbered in the order of their creation, so the indicator, created second, is 1.
  // The panel is not shown here, and the last Place is the indicator's.
  EXPECT_EQ(Shell->Last("Place"), (QList<QVariant>{1u, 900, 800, 60, 30, false}));
  // Shown, it needs no report of every motion as the panel does.
  Settle();
  EXPECT_EQ(PointerWatch(), std::make_pair(0u, 0u));
}

// What the warning tells when the extension is not running: the installed
// folder's form against the running shell, and the step that helps.
TEST(GnomeExtensionAdvice, NamesTheInstalledFormAndWhatToDo) {
  const QString User = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                       QStringLiteral("/gnome-shell/extensions/murel@murel.org");
  const QString System = QStringLiteral("/usr/share/gnome-shell/extensions/murel@murel.org");
  const QStringList Scripts{QStringLiteral("43"), QStringLiteral("44")};
  const QStringList Modules{QStringLiteral("45"), QStringLiteral("46"), QStringLiteral("47"),
                            QStringLiteral("48")};
  struct TCase {
    const char* What;
    // In order: the installed folder, the shell versions its form lists, the running shell's
    // version, the state the shell gives the extension, and its error text. Empty values and state
    // 0 stand for what is not known or not found.
    TGnomeExtensionFacts Facts;
    QString Says;
    // True in just the two cases where the extension is installed but not enabled, as there
    // enabling it is the whole remedy.
    bool CanEnable = false;
  };
  const TCase Cases[] = {
      {"not installed", {{}, {}, "48.7", 0, {}}, "It is not installed: install Murel's package"},
      {"the script form on 48",
       {System, Scripts, "48.7", 4, {}},
       "The one in " + System +
           " is the form for GNOME Shell 43 and 44, and this is GNOME Shell 48.7: copy its "
           "forms/45 "
           "folder to " +
           User +
           " (the form for GNOME Shell 45 to 48), or install a Murel package built for this "
           "GNOME, then enable it with `gnome-extensions enable murel@murel.org` and log out "
           "and in again."},
      {"the module form on 43, the shell's state unknown",
       {System, Modules, "43.9", 0, {}},
       "and this is GNOME Shell 43.9: copy its forms/43 folder to " + User},
      {"the module form on 43 in the user's folder",
       {User, Modules, "43.9", 4, {}},
       "replace the files of " + User + " with those of its forms/43 folder"},
      {"a shell neither form is for",
       {System, Modules, "49.1", 4, {}},
       "lists GNOME Shell 45, 46, 47, 48, and this is GNOME Shell 49.1, which neither of its forms "
       "was made for"},
      {"out of date, the version unknown",
       {System, Modules, {}, 4, {}},
       "GNOME Shell takes the one in " + System +
           " (the form for GNOME Shell 45 to 48) as out of date: for GNOME Shell 43 and 44, copy "
           "its forms/43 folder to " +
           User},
      {"disabled",
       {System, Modules, "48.7", 2, {}},
       "It is the one in " + System +
           " (the form for GNOME Shell 45 to 48), installed but not enabled: enable it with "
           "`gnome-extensions enable murel@murel.org` or the Enable button of Murel's "
           "notification, and Murel takes it up at once.",
       true},
      {"found but never enabled",
       {System, Scripts, "43.9", 6, {}},
       "(the form for GNOME Shell 43 and 44), installed but not enabled",
       true},
      {"the shell silent",
       {System, Scripts, {}, 0, {}},
       "and Murel takes it up at once. For GNOME Shell 45 to 48 instead, copy its forms/45 "
       "folder to " +
           User + "."},
      {"failed",
       {System, Modules, "48.7", 3, "TypeError: x is undefined"},
       "GNOME Shell could not start the one in " + System +
           " (the form for GNOME Shell 45 to 48): TypeError: x is undefined"},
      {"enabled, its name not taken",
       {System, Modules, "46.2", 1, {}},
       "enabled, but it is not on the session bus: Murel takes it up as soon as it is"},
      {"installed after the shell started",
       {System, Modules, "48.7", 0, {}},
       "GNOME Shell has not found the one in " + System +
           " (the form for GNOME Shell 45 to 48): it looks for extensions when it starts. Log "
           "out and in again, then enable it"},
  };
  for (const TCase& Case : Cases) {
    // Says is looked for anywhere in the text, so a case can pin down just the part that sets it
    // apart, while the opening is checked for all of them.
    const QString Advice = GnomeExtensionAdvice(Case.Facts);
    EXPECT_TRUE(Advice.startsWith("Murel's GNOME Shell extension is not running")) << Case.What;
    EXPECT_TRUE(Advice.contains(Case.Says)) << Case.What << "\n  " << Advice.toStdString();
    EXPECT_EQ(AdviseOnGnomeExtension(Case.Facts).CanEnable, Case.CanEnable) << Case.What;
  }
  // The second argument changes the opening from "is not running" to "stopped", for an extension
  // that was there before.
  EXPECT_TRUE(GnomeExtensionAdvice(Cases[0].Facts, true)
                  .startsWith("Murel's GNOME Shell extension stopped: without it the screen "
                              "corner, the panel and hidden mode cannot work on GNOME."));
}

}  // namespace
