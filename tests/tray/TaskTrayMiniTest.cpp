/*
 * Drives the tray component from its two input sides and checks what reaches its handlers. Most
 * tests emit an activation on the component's QSystemTrayIcon, some send a message by icon
 * identifier through the shared MyCallback() receiver, and wheel events go straight to the icon.
 * Recording handlers append to one list of calls, which is compared with the expected order,
 * button, shift state and cursor position. The cursor comes from the fake platform, so positions
 * are exact. The identifier test does without the fixture because it depends on process-wide
 * numbering.
 */
#include "tray/TaskTrayMini.h"

#include "fakes/FakePlatform.h"
#include "forms/ErrorBox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Activation is asynchronous on a real X server.
bool Eventually(const std::function<bool()>& Condition) {
  // The condition is tried before the deadline is looked at, so it is evaluated at least once and
  // a condition that already holds returns without processing events.
  QDeadlineTimer Deadline(3000);
  while (!Condition()) {
    if (Deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// One recorded handler call. Equality covers all four fields, so comparing two vectors of these
// also checks the order of the calls.
struct TCall {
  QString Event;
  TMouseButton Button;
  TShiftState Shift;
  QPoint Pos;
  bool operator==(const TCall&) const = default;
};

// GoogleTest finds this overload by argument type and uses it to print a readable call when a
// comparison fails.
void PrintTo(const TCall& C, std::ostream* Os) {
  *Os << C.Event.toStdString() << "(" << C.Button << ", bits " << C.Shift.ToBits() << ", "
      << C.Pos.x() << "," << C.Pos.y() << ")";
}

// The members are public because the case tables hold lambdas that reach them through a
// TrayDispatch reference, which protected access would not allow from a derived test class.
class TrayDispatch : public ::testing::Test {
 public:
  // Some tests call this again for a fresh component. Tray then points to the new one, while the
  // earlier ones stay children of Owner until it is destroyed. Calls is not emptied here, so such
  // tests clear it themselves.
  void SetUp() override {
    Desktop.SetCursor(120, 140);
    Owner.setGeometry(300, 300, 100, 100);
    Tray = new TTaskTrayMini(&Owner);
    auto Record = [this](const char* Name) {
      // Tray is read through this when the handler runs, not when it is made, so after a repeated
      // SetUp a call from an earlier component would fail the sender check.
      return [this, Name](TTaskTrayMini* Sender, TMouseButton B, TShiftState S, int X, int Y) {
        EXPECT_EQ(Sender, Tray);
        Calls.push_back({Name, B, S, {X, Y}});
      };
    };
    Tray->OnMouseDown = Record("Down");
    Tray->OnMouseUp = Record("Up");
    Tray->OnMMouseDown = Record("MDown");
    Tray->OnMMouseUp = Record("MUp");
  }
  // Emits the signal as the tray host's click would. The handlers have run by the time this
  // returns, so callers can inspect Calls without processing events.
  void Activate(QSystemTrayIcon::ActivationReason Reason) {
    emit Tray->TrayIcon()->activated(Reason);
  }

  // Declared before Owner and therefore destroyed after it, so the fake is still there while Owner
  // deletes its components.
  TFakePlatform Desktop;
  QWidget Owner;
  TTaskTrayMini* Tray = nullptr;  // owned by Owner
  std::vector<TCall> Calls;
};

TEST_F(TrayDispatch, LeftClickGivesDownThenUpAtTheCursorOfEachMessage) {
  // The cursor moves while the press is handled; the release reports where
  // it is by then.
  auto Down = Tray->OnMouseDown;
  // The saved recorder runs first, so the press is logged at 120,140 before the cursor moves to
  // 125,141. Moving it earlier would make both calls report the same place.
  Tray->OnMouseDown = [&](TTaskTrayMini* S, TMouseButton B, TShiftState St, int X, int Y) {
    Down(S, B, St, X, Y);
    Desktop.SetCursor(125, 141);
  };
  // A single activation stands for the whole click and has to produce both the press and the
  // release.
  Activate(QSystemTrayIcon::Trigger);
  const std::vector<TCall> Expected = {{"Down", mbLeft, TShiftState{ssLeft}, {120, 140}},
                                       {"Up", mbLeft, TShiftState{ssLeft}, {125, 141}}};
  EXPECT_EQ(Calls, Expected);
}

TEST_F(TrayDispatch, SwitchesAndIgnoredMessages) {
  struct TCase {
    const char* Name;
    std::function<void(TTaskTrayMini&)> Setup;
    std::function<void(TrayDispatch&)> Act;
    std::vector<QString> Events;
  };
  auto Reason = [](QSystemTrayIcon::ActivationReason R) {
    return [R](TrayDispatch& T) { T.Activate(R); };
  };
  // Goes to the receiver by identifier, bypassing QSystemTrayIcon, which has no activation reason
  // for a move or a bare press.
  auto Message = [](TTrayMouse M) {
    return [M](TrayDispatch& T) { MyCallback()->HandleCallback(T.Tray->IconId(), M); };
  };
  const TCase Cases[] = {
      {"mouse up switched off",
       [](TTaskTrayMini& T) { T.EnableMouseUp = false; },
       Reason(QSystemTrayIcon::Trigger),
       {"Down"}},
      {"mouse down switched off",
       [](TTaskTrayMini& T) { T.EnableMouseDown = false; },
       Reason(QSystemTrayIcon::Trigger),
       {"Up"}},
      {"middle click", {}, Reason(QSystemTrayIcon::MiddleClick), {"MDown", "MUp"}},
      {"middle up switched off",
       [](TTaskTrayMini& T) { T.EnableMMouseUp = false; },
       Reason(QSystemTrayIcon::MiddleClick),
       {"MDown"}},
      {"up handler missing",
       [](TTaskTrayMini& T) { T.OnMouseUp = nullptr; },
       Reason(QSystemTrayIcon::Trigger),
       {"Down"}},
      {"double click", {}, Reason(QSystemTrayIcon::DoubleClick), {}},
      {"right click, no menu", {}, Reason(QSystemTrayIcon::Context), {}},
      {"mouse move", {}, Message(tmMove), {}},
      {"left double click message", {}, Message(tmLeftDouble), {}},
      {"right press", {}, Message(tmRightDown), {}},
      {"middle double click message", {}, Message(tmMiddleDouble), {}},
      {"unknown identifier",
       {},
       [](TrayDispatch& T) { MyCallback()->HandleCallback(T.Tray->IconId() + 1000, tmLeftUp); },
       {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Calls.clear();
    SetUp();  // a fresh component for every case
    // Cases written with {} have an empty function here, and calling that would throw.
    if (C.Setup) C.Setup(*Tray);
    C.Act(*this);
    std::vector<QString> Events;
    for (const TCall& Call : Calls) {
      Events.push_back(Call.Event);
      // The recorded names carry the button: MDown and MUp must come with mbMiddle and ssMiddle,
      // Down and Up with mbLeft and ssLeft.
      const bool Middle = Call.Event.startsWith('M');
      EXPECT_EQ(Call.Button, Middle ? mbMiddle : mbLeft);
      EXPECT_EQ(Call.Shift, TShiftState{Middle ? ssMiddle : ssLeft});
    }
    EXPECT_EQ(Events, C.Events);
  }
}

TEST_F(TrayDispatch, OwnerComesForwardBeforeHandlersAndMenu) {
  QWidget Other;
  Owner.show();
  Other.show();
  auto ActivateOther = [&] {
    Other.activateWindow();
    ASSERT_TRUE(Eventually([&] { return QApplication::activeWindow() == &Other; }));
  };

  // Another window must hold the activation first, or the check below could pass with Owner active
  // all along. The press handler is then removed to show that Owner comes forward without one.
  ActivateOther();
  Tray->OnMouseDown = nullptr;
  Activate(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(Eventually([&] { return QApplication::activeWindow() == &Owner; }));

  // The popup takes the activation here, so only its place is checked.
  QMenu Menu;
  Menu.addAction("Exit");
  Tray->SetPopupMenuR(&Menu);
  Tray->EnableMouseUp = Tray->EnableMouseDown = false;  // no switch governs the menu
  Calls.clear();
  Activate(QSystemTrayIcon::Context);
  // Reached with the menu still open, so popping it up must not block until the menu closes.
  EXPECT_TRUE(Menu.isVisible());
  // Beside the cursor, not on its pixel.
  EXPECT_EQ(Menu.pos(), QPoint(121, 141));
  EXPECT_TRUE(Calls.empty());
  Menu.close();
}

TEST_F(TrayDispatch, DestroyedMenuIsForgotten) {
  auto Menu = std::make_unique<QMenu>();
  // The component only refers to the menu and must not delete it; the test keeps ownership here,
  // and elsewhere passes menus that live on the stack.
  Tray->SetPopupMenuR(Menu.get());
  Menu.reset();
  EXPECT_EQ(Tray->PopupMenuR(), nullptr);
  Activate(QSystemTrayIcon::Context);  // nothing to pop up, nothing to crash on
  EXPECT_TRUE(Calls.empty());
}

TEST_F(TrayDispatch, HandlerMayDestroyTheComponent) {
  // The call is recorded before the delete, since destroying the component may destroy this lambda
  // and its capture too. Nothing may use Tray afterwards; the single recorded call shows that no
  // release follows.
  Tray->OnMouseDown = [this](TTaskTrayMini*, TMouseButton, TShiftState, int, int) {
    Calls.push_back({"Down", mbLeft, {}, {}});
    delete Tray;
  };
  Activate(QSystemTrayIcon::Trigger);
  ASSERT_EQ(Calls.size(), 1u);
}

TEST_F(TrayDispatch, ExceptionInHandlerIsReportedAndTheClickGoesOn) {
  QStringList Boxes;
  SetErrorBoxHandler([&](const QString& Text) { Boxes << Text; });
  Tray->OnMouseDown = [](TTaskTrayMini*, TMouseButton, TShiftState, int, int) {
    throw std::runtime_error("boom");
  };
  Activate(QSystemTrayIcon::Trigger);
  // Removed before the checks, because the handler refers to the local Boxes and must not outlive
  // it.
  SetErrorBoxHandler({});
  EXPECT_EQ(Boxes, QStringList{"boom."});
  // The throwing handler replaced the recorder for the press, so only the release is left to be
  // recorded.
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].Event, "Up");
}

// No event loop runs inside a click: a call queued before it, or by its
// press handler, runs after the whole click, not between its handlers.
TEST_F(TrayDispatch, NoEventLoopRunsInsideAClick) {
  QMenu Menu;
  Menu.addAction("Exit");
  Tray->SetPopupMenuR(&Menu);
  auto Down = Tray->OnMouseDown;
  Tray->OnMouseDown = [&](TTaskTrayMini* S, TMouseButton B, TShiftState St, int X, int Y) {
    Down(S, B, St, X, Y);
    QMetaObject::invokeMethod(
        &Owner,
        [this] {
          Calls.push_back({"Queued", mbLeft, {}, {}});
        },
        Qt::QueuedConnection);
  };
  // The first Queued is posted before the click and the second by the left press handler. A middle
  // click does not call OnMouseDown, so it has just one, and a context click calls no recorder at
  // all.
  const std::pair<QSystemTrayIcon::ActivationReason, std::string> Cases[] = {
      {QSystemTrayIcon::Trigger, "Down Up Queued Queued"},
      {QSystemTrayIcon::MiddleClick, "MDown MUp Queued"},
      {QSystemTrayIcon::Context, "Queued"},
  };
  for (const auto& [Reason, Expected] : Cases) {
    SCOPED_TRACE(Reason);
    Calls.clear();
    QMetaObject::invokeMethod(
        &Owner,
        [this] {
          Calls.push_back({"Queued", mbLeft, {}, {}});
        },
        Qt::QueuedConnection);
    Activate(Reason);
    // The queued calls are delivered here. Had the click run an event loop, Queued would already
    // stand before or between the handler names.
    QApplication::processEvents();
    QStringList Events;
    for (const TCall& Call : Calls) Events << Call.Event;
    EXPECT_EQ(Events.join(' ').toStdString(), Expected);
    Menu.close();
  }
}

// The wheel over the docked icon: one event per full notch, a remainder
// kept for the next turn; the owner stays where it is.
TEST_F(TrayDispatch, WheelStepsOncePerNotch) {
  struct TCase {
    const char* Name;
    std::vector<QPoint> Turns;  // angle deltas, x and y
    Qt::KeyboardModifiers Keys;
    QString Events;
  };
  // A full notch is 120. The half notches run 60, 90, 120, which gives U, and the last 60 stays as
  // a remainder. Back and forth runs 60, 0, -60 and gives nothing; dropping the remainder when the
  // direction changes would reach -120 and give a wrong D. Sideways turns count only with Alt
  // held.
  const TCase Cases[] = {
      {"one notch up", {{0, 120}}, Qt::NoModifier, "U"},
      {"two notches down at once", {{0, -240}}, Qt::NoModifier, "DD"},
      {"half notches add up", {{0, 60}, {0, 30}, {0, 30}, {0, 60}}, Qt::NoModifier, "U"},
      {"a half back and forth", {{0, 60}, {0, -60}, {0, -60}}, Qt::NoModifier, ""},
      {"Alt turns it into x", {{-120, 0}}, Qt::AltModifier, "D"},
      {"a horizontal wheel", {{120, 0}}, Qt::NoModifier, ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new component starts without a remainder. The 60 left over by the half notches case would
    // otherwise turn the next case's first 60 into a full notch.
    SetUp();
    QString Events;
    Tray->OnMouseWheelUp = [&](TTaskTrayMini* Sender) {
      EXPECT_EQ(Sender, Tray);
      Events += 'U';
    };
    Tray->OnMouseWheelDown = [&](TTaskTrayMini*) { Events += 'D'; };
    for (const QPoint& Turn : C.Turns) {
      QWheelEvent Wheel({}, {}, {}, Turn, Qt::NoButton, C.Keys, Qt::NoScrollPhase, false);
      QApplication::sendEvent(Tray->TrayIcon(), &Wheel);
    }
    EXPECT_EQ(Events, C.Events);
    EXPECT_TRUE(Calls.empty());
  }
}

TEST_F(TrayDispatch, SetIconModesAndTip) {
  const QString Tip63(63, QChar('a'));
  const QString Emoji = QString::fromUtf8("\xF0\x9F\x94\x8A");  // one character, two units
  struct TCase {
    uint8_t Mode;
    QString Tip;
    bool Visible;
    QString Shown;  // the host's tip
  };
  // The rows run in order on one component, so mode 7 still shows the Murel set by the row before.
  // The limit is 63 characters, not UTF-16 units: 62 letters and the emoji make 64 units yet stay
  // whole, while 63 letters and the emoji lose the emoji.
  const TCase Cases[] = {
      {IconAdd, Tip63, true, Tip63},
      {IconModify, Tip63 + "b", true, Tip63},
      {IconModify, Tip63.left(62) + Emoji, true, Tip63.left(62) + Emoji},
      {IconModify, Tip63 + Emoji, true, Tip63},
      {IconModify, "Murel", true, "Murel"},
      {7, "other", true, "Murel"},  // refills the record only
      {IconDelete, "Murel", false, "Murel"},
      {IconDelete, "Murel", false, "Murel"},  // the second delete is harmless
  };
  QPixmap Pixels(16, 16);
  Pixels.fill(Qt::red);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Mode);
    Tray->SetIcon(C.Mode, QIcon(Pixels), C.Tip);
    EXPECT_EQ(Tray->TrayIcon()->isVisible(), C.Visible);
    EXPECT_EQ(Tray->TrayIcon()->toolTip(), C.Shown);
    // The record takes the shortened tip in every mode, even where the shown tip stays as it was.
    // The emoji after 62 letters exceeds 63 units but does not start with Tip63, so it is expected
    // uncut.
    EXPECT_EQ(Tray->IconData().Tip, C.Tip.size() > 63 && C.Tip.startsWith(Tip63) ? Tip63 : C.Tip);
    EXPECT_EQ(Tray->IconData().Receiver, MyCallback());
    EXPECT_EQ(Tray->IconData().Id, Tray->IconId());
  }
}

// Runs in a process of its own (see CMakeLists.txt).
TEST(TrayIdentifiers, FirstIsOneThenLastPlusOneNeverReused) {
  // The numbers expected below count from the start of the process, so no component may have been
  // made before this point.
  ASSERT_TRUE(TrayList().empty());
  auto Owner = std::make_unique<QWidget>();
  auto* First = new TTaskTrayMini(Owner.get());
  auto* Second = new TTaskTrayMini(Owner.get());
  EXPECT_EQ(First->IconId(), 1);
  EXPECT_EQ(Second->IconId(), 2);
  ASSERT_NE(MyCallback(), nullptr);
  // The first component created the shared receiver as a hidden child of its own owner, which ties
  // the receiver's lifetime to that widget.
  EXPECT_EQ(MyCallback()->parentWidget(), Owner.get());
  EXPECT_FALSE(MyCallback()->isVisible());

  // With 2 gone the highest live identifier is 1, so getting 3 next shows that numbering follows
  // the last one given out, not the ones in use.
  delete Second;
  auto* Third = new TTaskTrayMini(Owner.get());
  EXPECT_EQ(Third->IconId(), 3);

  // A message for a component that is gone reaches nobody.
  int Fired = 0;
  // Third listens so that a message for the dead identifier 2 would be noticed if it were
  // delivered to a live component instead.
  Third->OnMouseUp = [&](TTaskTrayMini*, TMouseButton, TShiftState, int, int) { ++Fired; };
  MyCallback()->HandleCallback(2, tmLeftUp);
  EXPECT_EQ(Fired, 0);
  MyCallback()->HandleCallback(3, tmLeftUp);
  EXPECT_EQ(Fired, 1);

  // The receiver goes with its owner; the next component makes a new one.
  Owner.reset();
  // Deleting the owner also deleted First and Third, so those pointers are no longer valid, and
  // the accessor must return null rather than the old receiver.
  EXPECT_EQ(MyCallback(), nullptr);
  QWidget NewOwner;
  // Declared after its parent, so it is destroyed first and leaves the parent's child list; the
  // other way round NewOwner would try to delete an object on the stack. Its number goes on to 4
  // although the receiver is new.
  TTaskTrayMini Fourth(&NewOwner);
  EXPECT_EQ(Fourth.IconId(), 4);
  EXPECT_EQ(MyCallback()->parentWidget(), &NewOwner);
}

}  // namespace
