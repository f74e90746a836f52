// The X11 backend's one connection and its watches on a real X server
// (Xvfb with openbox, from scripts/session.sh): events still reach their
// listeners when a wait for a reply has read them off the socket, and the
// watches hear other clients' input and warps while the connection keeps
// answering queries. Another client's actions come from xdotool.
#include "common/EventLoop.h"
#include "platform/x11/CornerGuard.h"
#include "platform/x11/RawInputWatch.h"
#include "platform/x11/WarpWatch.h"
#include "platform/x11/X11Connection.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <memory>

namespace {

void Xdotool(const QStringList& Args) {
  ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), Args), 0) << Args.join(' ').toStdString();
}

class X11Connection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run inside scripts/session.sh --x";
    Connection = TX11Connection::Open();
    ASSERT_TRUE(Connection);
  }
  // Whether the server still answers on the connection.
  bool Answers() {
    return Connection->Ask(xcb_query_pointer_reply,
                           xcb_query_pointer(Connection->Get(), Connection->Root())) != nullptr;
  }
  std::unique_ptr<TX11Connection> Connection;
};

// A window of our own mapped (past the window manager): its MapNotify comes
// before the reply to the query after it, so the wait reads both, and the
// socket is empty after.
TEST_F(X11Connection, AnEventReadInWithAReplyStillReachesItsListener) {
  xcb_connection_t* C = Connection->Get();
  const xcb_window_t Window = xcb_generate_id(C);
  const uint32_t Values[] = {1, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(C, XCB_COPY_FROM_PARENT, Window, Connection->Root(), 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                    XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, Values);
  int Mapped = 0, Batches = 0;
  const int Listener = Connection->Listen(
      [&](const xcb_generic_event_t& Event) {
        if ((Event.response_type & 0x7F) == XCB_MAP_NOTIFY) ++Mapped;
      },
      [&] { ++Batches; });
  xcb_map_window(C, Window);
  ASSERT_TRUE(Answers());
  EXPECT_EQ(Mapped, 0) << "handed out from inside the wait";
  EXPECT_TRUE(WaitFor([&] { return Mapped == 1; }, 5000));
  EXPECT_GE(Batches, 1);
  // One that has stopped listening hears nothing more.
  Connection->Unlisten(Listener);
  xcb_unmap_window(C, Window);
  xcb_map_window(C, Window);
  xcb_flush(C);
  ASSERT_TRUE(Answers());
  Spin(200);
  EXPECT_EQ(Mapped, 1);
  xcb_destroy_window(C, Window);
}

TEST_F(X11Connection, TheRawInputWatchHearsAnotherClientsMotionOnce) {
  int Woken = 0;
  std::unique_ptr<TRawInputWatch> Watch = TRawInputWatch::Create(*Connection, [&] { ++Woken; });
  ASSERT_TRUE(Watch) << "the server has no X Input 2";
  // A motion the way a mouse makes it; a warp makes no raw event.
  Xdotool({"mousemove", "500", "400"});
  Spin(100);
  const int AfterWarp = Woken;
  Xdotool({"mousemove_relative", "--", "5", "5"});
  EXPECT_TRUE(WaitFor([&] { return Woken > AfterWarp; }, 5000));
  EXPECT_TRUE(Answers());
  // Gone, it has the server stop sending them.
  Watch.reset();
  const int Before = Woken;
  int Came = 0;
  const int Listener = Connection->Listen([&](const xcb_generic_event_t& Event) {
    if ((Event.response_type & 0x7F) == XCB_GE_GENERIC) ++Came;
  });
  Xdotool({"mousemove_relative", "--", "5", "5"});
  ASSERT_TRUE(Answers());
  Spin(200);
  EXPECT_EQ(Came, 0);
  EXPECT_EQ(Woken, Before);
  Connection->Unlisten(Listener);
}

// The recording comes over a connection of its own: the backend's keeps
// answering while it runs, and a second recording can follow the first.
TEST_F(X11Connection, TheWarpWatchHearsWarpsWhileTheConnectionAnswers) {
  for (int Round = 0; Round < 2; ++Round) {
    int Warps = 0;
    const std::unique_ptr<TWarpWatch> Watch = TWarpWatch::Create(*Connection, [&] { ++Warps; });
    ASSERT_TRUE(Watch) << "the server has no RECORD";
    EXPECT_TRUE(Answers());
    Xdotool({"mousemove", QString::number(300 + Round * 10), "300"});
    EXPECT_TRUE(WaitFor([&] { return Warps > 0; }, 5000)) << "round " << Round;
    EXPECT_TRUE(Answers());
  }
}

// The guard hears of windows over the same connection: it holds the hot
// spot while another client's input-only window (a window manager's screen
// edge) covers it, and lets it go once that window is gone.
TEST_F(X11Connection, TheCornerGuardHoldsTheCornerWhileAnotherClientCoversIt) {
  TCornerGuard Guard(*Connection);
  Guard.SetHotSpot(QPoint(0, 0));
  EXPECT_FALSE(Guard.Holding());
  const std::unique_ptr<TX11Connection> Other = TX11Connection::Open();
  ASSERT_TRUE(Other);
  xcb_connection_t* C = Other->Get();
  const xcb_window_t Edge = xcb_generate_id(C);
  const uint32_t Override = 1;
  xcb_create_window(C, XCB_COPY_FROM_PARENT, Edge, Other->Root(), 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                    &Override);
  xcb_map_window(C, Edge);
  xcb_flush(C);
  EXPECT_TRUE(WaitFor([&] { return Guard.Holding(); }, 5000));
  EXPECT_TRUE(Answers());
  xcb_destroy_window(C, Edge);
  xcb_flush(C);
  EXPECT_TRUE(WaitFor([&] { return !Guard.Holding(); }, 5000));
}

}  // namespace
