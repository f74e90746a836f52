// The tray menu beside the pointer, never under it, and the wheel over the
// icon bounded whatever a host or a caller of Scroll sends.
#include "fakes/FakePlatform.h"
#include "platform/MenuPlace.h"
#include "tray/StatusNotifierItem.h"
#include "tray/TaskTrayMini.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <climits>

namespace {

const QRect Output(0, 0, 1920, 1080);
const QSize Menu(120, 68);

TEST(MenuPlace, ACornerAtThePointerFlippedToStayOnTheOutput) {
  struct TCase {
    const char* Name;
    QPoint At;
    QSize Size;
    QPoint TopLeft;
  };
  const TCase Cases[] = {
      {"room below and right", {500, 400}, Menu, {501, 401}},
      {"a tray at the bottom", {1597, 1058}, Menu, {1598, 990}},
      {"a tray at the top", {1900, 10}, Menu, {1780, 11}},
      {"a tray at the left", {5, 540}, Menu, {6, 541}},
      {"a tray at the right", {1915, 540}, Menu, {1795, 541}},
      {"the bottom-right pixel", {1919, 1079}, Menu, {1799, 1011}},
      {"the top-left pixel", {0, 0}, Menu, {1, 1}},
      {"just fits below", {0, 1080 - 69}, Menu, {1, 1080 - 68}},
      {"just does not", {0, 1080 - 68}, Menu, {1, 1080 - 68 - 68}},
      // A host's place off the output counts from its nearest pixel.
      {"far below", {800, 5000}, Menu, {801, 1079 - 68}},
      {"far left and up", {-300, -20}, Menu, {1, 1}},
      {"the extremes", {INT_MIN, INT_MAX}, Menu, {1, 1079 - 68}},
      // Taller than either side: the side with more room, on the output.
      {"taller than the room", {100, 500}, {120, 700}, {101, 380}},
      {"taller than the output", {100, 900}, {120, 2000}, {101, 0}},
  };
  for (const TCase& C : Cases) EXPECT_EQ(MenuPlace(C.At, C.Size, Output), C.TopLeft) << C.Name;
  // On a second output whose origin is not the layout's.
  EXPECT_EQ(MenuPlace({2000, 1070}, Menu, QRect(1920, 0, 1280, 1080)), QPoint(2001, 1002));
}

TEST(MenuPlace, EveryPlaceOnTheOutputLeavesThePointerBesideTheMenu) {
  const QRect Small(100, 50, 400, 300);
  for (int X = Small.left(); X <= Small.right(); X += 7)
    for (int Y = Small.top(); Y <= Small.bottom(); Y += 7) {
      const QRect Box(MenuPlace({X, Y}, Menu, Small), Menu);
      ASSERT_TRUE(Small.contains(Box)) << X << "," << Y;
      ASSERT_FALSE(Box.contains(X, Y)) << X << "," << Y;
      // A corner diagonally beside the pointer's pixel.
      ASSERT_TRUE((Box.left() == X + 1 || Box.right() == X - 1) &&
                  (Box.top() == Y + 1 || Box.bottom() == Y - 1))
          << X << "," << Y;
    }
}

class TrayPointer : public ::testing::Test {
 protected:
  void SetUp() override { Tray = new TTaskTrayMini(&Owner); }
  TFakePlatform Desktop;
  QWidget Owner;
  TTaskTrayMini* Tray = nullptr;  // owned by Owner
};

// Both buttons' menus, at each edge of the screen.
TEST_F(TrayPointer, TheMenuOpensBesideTheCursorAtEveryEdge) {
  QMenu Menu;
  for (const char* Text : {"常に表示(&V)", "設定(&S)", "Exit"}) Menu.addAction(Text);
  Tray->SetPopupMenuR(&Menu);
  Tray->OnMouseUp = [&](TTaskTrayMini*, TMouseButton, TShiftState, int X, int Y) {
    PopupTrayMenu(&Menu, QPoint(X, Y));
  };
  const QRect Screen = QGuiApplication::primaryScreen()->geometry();
  const QPoint Edges[] = {{Screen.center().x(), Screen.bottom() - 5},
                          {Screen.right() - 10, Screen.top() + 3},
                          {Screen.left() + 2, Screen.center().y()},
                          {Screen.right() - 2, Screen.center().y()}};
  for (QSystemTrayIcon::ActivationReason Reason :
       {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context})
    for (const QPoint& At : Edges) {
      SCOPED_TRACE(testing::Message() << Reason << " " << At.x() << "," << At.y());
      Desktop.SetCursor(At.x(), At.y());
      emit Tray->TrayIcon()->activated(Reason);
      ASSERT_TRUE(Menu.isVisible());
      const QRect Box = Menu.geometry();
      EXPECT_TRUE(Screen.contains(Box)) << Box.x() << "," << Box.y();
      EXPECT_FALSE(Box.contains(At));
      EXPECT_EQ(Box.topLeft(), MenuPlace(At, Box.size(), Screen));
      Menu.hide();
    }
}

// However far a host says the wheel turned, the icon steps at most ten
// notches for it, and a remainder left from before cannot overflow.
TEST_F(TrayPointer, TheWheelOverTheIconIsBounded) {
  struct TCase {
    const char* Name;
    std::vector<int> Turns;
    int Up, Down;
  };
  const TCase Cases[] = {
      {"the most a wheel turns", {1200}, 10, 0},
      {"a half notch, then the largest", {60, INT_MAX}, 10, 0},
      {"the smallest", {INT_MIN}, 0, 10},
      {"a half back, then the smallest", {-60, INT_MIN}, 0, 10},
      {"the remainder kept", {60, INT_MAX, 60}, 11, 0},
      {"largest then smallest", {INT_MAX, INT_MIN}, 10, 10},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetUp();
    int Up = 0, Down = 0;
    Tray->OnMouseWheelUp = [&](TTaskTrayMini*) { ++Up; };
    Tray->OnMouseWheelDown = [&](TTaskTrayMini*) { ++Down; };
    for (int Turn : C.Turns) {
      QWheelEvent Wheel({}, {}, {}, {0, Turn}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
      QApplication::sendEvent(Tray->TrayIcon(), &Wheel);
    }
    EXPECT_EQ(Up, C.Up);
    EXPECT_EQ(Down, C.Down);
  }
}

// A caller flooding the item's Scroll gets one bounded turn per pass of the
// event loop, and the loop stays free.
TEST(NotifierScroll, CallsFasterThanTheLoopAreOneBoundedTurn) {
  TStatusNotifierItem Item(QDBusConnection(QStringLiteral("murel-test-no-bus")), "Murel");
  QList<int> Turns;
  QObject::connect(&Item, &TStatusNotifierItem::Wheeled, [&](int Delta) { Turns << Delta; });
  const auto Pass = [&] {
    Turns.clear();
    QCoreApplication::processEvents();
    return Turns;
  };
  Item.Scroll(INT_MAX);
  EXPECT_EQ(Pass(), QList<int>{WheelEventMax});
  Item.Scroll(INT_MIN);
  EXPECT_EQ(Pass(), QList<int>{-WheelEventMax});
  // GTK's hosts send one a notch, down positive.
  Item.Scroll(1);
  Item.Scroll(1);
  EXPECT_EQ(Pass(), QList<int>{-240});
  // Up and down within one pass cancel out.
  Item.Scroll(120);
  Item.Scroll(-120);
  // (Two empty lists compare through a null memcmp in Qt 6.4.)
  EXPECT_TRUE(Pass().isEmpty());
  QElapsedTimer Clock;
  Clock.start();
  for (int I = 0; I < 100000; ++I) Item.Scroll(I % 2 ? INT_MAX : 120);
  EXPECT_EQ(Pass(), QList<int>{WheelEventMax});
  EXPECT_LT(Clock.elapsed(), 1000);
}

}  // namespace
