// The compositor's socket is read without waiting: a wake-up with nothing
// there returns at once (wl_display_dispatch would wait for good), and a
// connection the compositor closed is told apart.
#include "platform/wayland/WaylandRead.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wayland-client.h>

TEST(WaylandRead, NothingToReadReturnsAtOnceAndAClosedConnectionIsLost) {
  int Ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Ends), 0);
  wl_display* Display = wl_display_connect_to_fd(Ends[0]);
  ASSERT_NE(Display, nullptr);
  EXPECT_TRUE(ReadWaylandEvents(Display));
  EXPECT_TRUE(ReadWaylandEvents(Display));
  close(Ends[1]);
  EXPECT_FALSE(ReadWaylandEvents(Display));
  wl_display_disconnect(Display);
}
