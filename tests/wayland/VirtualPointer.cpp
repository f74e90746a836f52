// Drives the pointer of a compositor that has no input devices (headless
// sway, KWin --virtual): a virtual pointer (wlroots) or KWin's fake input
// takes commands on standard input, one per line, and answers "ok" once the
// compositor has handled each.
//
//   murel_vpointer WIDTH HEIGHT     (the output's size in logical pixels)
//   move X Y | down | up | click [BUTTON] | wheel STEPS (positive: towards the user)
//   (BUTTON: 1 left, the default, 2 middle, 3 right)
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#ifdef MUREL_KWIN_FAKE_INPUT
#include "fake-input-client-protocol.h"
#endif

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Filled in by Global during the first roundtrip in main; one that is still null afterwards was
// not offered by the compositor.
zwlr_virtual_pointer_manager_v1* Manager = nullptr;
wl_seat* Seat = nullptr;
#ifdef MUREL_KWIN_FAKE_INPUT
org_kde_kwin_fake_input* FakeInput = nullptr;
#endif

// Called once for each global the compositor announces. A bind must not ask for a higher version
// than announced, hence the minimum; of several seats the first is kept.
void Global(void*, wl_registry* Registry, uint32_t Name, const char* Interface, uint32_t Version) {
  if (!std::strcmp(Interface, zwlr_virtual_pointer_manager_v1_interface.name))
    Manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(Registry, Name, &zwlr_virtual_pointer_manager_v1_interface, 1));
#ifdef MUREL_KWIN_FAKE_INPUT
  else if (!std::strcmp(Interface, org_kde_kwin_fake_input_interface.name))
    FakeInput = static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(
        Registry, Name, &org_kde_kwin_fake_input_interface, std::min(Version, 4u)));
#endif
  else if (!std::strcmp(Interface, wl_seat_interface.name) && !Seat)
    Seat = static_cast<wl_seat*>(
        wl_registry_bind(Registry, Name, &wl_seat_interface, std::min(Version, 1u)));
}
// libwayland needs a function for each event of a listener, even one that is of no interest here.
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener RegistryListener{Global, GlobalRemove};

// Event times are 32-bit milliseconds with an arbitrary start. The cast wraps after about 49 days,
// and the steady clock does not jump when the system time is set.
uint32_t Now() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: murel_vpointer WIDTH HEIGHT\n";
    return 2;
  }
  const uint32_t Width = static_cast<uint32_t>(std::stoul(argv[1]));
  const uint32_t Height = static_cast<uint32_t>(std::stoul(argv[2]));
  wl_display* Display = wl_display_connect(nullptr);
  if (!Display) {
    std::cerr << "murel_vpointer: no compositor\n";
    return 1;
  }
  wl_registry* Registry = wl_display_get_registry(Display);
  wl_registry_add_listener(Registry, &RegistryListener, nullptr);
  // The globals arrive as events, so Manager, Seat and FakeInput can be judged only after this
  // roundtrip has delivered them.
  wl_display_roundtrip(Display);
  // One of the two, behind the same commands.
  std::function<void(uint32_t, uint32_t)> Move;
  std::function<void(uint32_t, bool)> Button;
  std::function<void(int)> Wheel;
  // Frame and Close stay empty for the fake input, which sets neither, so the command loop can
  // call them without asking which device is in use.
  std::function<void()> Frame = [] {};
  std::function<void()> Close = [] {};
  if (Manager) {
    zwlr_virtual_pointer_v1* Pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(Manager, Seat);
    Move = [=](uint32_t X, uint32_t Y) {
      // The position is sent together with its extent: X 960 with a Width of 1920 means the middle
      // of the output.
      zwlr_virtual_pointer_v1_motion_absolute(Pointer, Now(), X, Y, Width, Height);
    };
    Button = [=](uint32_t Code, bool Down) {
      zwlr_virtual_pointer_v1_button(
          Pointer, Now(), Code,
          Down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    };
    Wheel = [=](int Steps) {
      zwlr_virtual_pointer_v1_axis_source(Pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
      // Carries both the distance, 15 units a step, and the step count: "wheel 2" sends 30 and 2.
      zwlr_virtual_pointer_v1_axis_discrete(Pointer, Now(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                            wl_fixed_from_int(15 * Steps), Steps);
    };
    Frame = [=] { zwlr_virtual_pointer_v1_frame(Pointer); };
    Close = [=] { zwlr_virtual_pointer_v1_destroy(Pointer); };
  }
#ifdef MUREL_KWIN_FAKE_INPUT
  else if (FakeInput) {
    // Comes before any input request, as KWin takes input only from a client that has introduced
    // itself.
    org_kde_kwin_fake_input_authenticate(FakeInput, "murel tests", "drives the pointer");
    // Takes logical coordinates as they are, so the size from the command line plays no part here.
    Move = [](uint32_t X, uint32_t Y) {
      org_kde_kwin_fake_input_pointer_motion_absolute(FakeInput, wl_fixed_from_int(X),
                                                      wl_fixed_from_int(Y));
    };
    Button = [](uint32_t Code, bool Down) {
      org_kde_kwin_fake_input_button(
          FakeInput, Code,
          Down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    };
    Wheel = [](int Steps) {
      org_kde_kwin_fake_input_axis(FakeInput, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                   wl_fixed_from_int(15 * Steps));
    };
  }
#endif
  else {
    std::cerr << "murel_vpointer: the compositor offers no virtual pointer\n";
    return 1;
  }
  std::string Line;
  while (std::getline(std::cin, Line)) {
    std::istringstream In(Line);
    std::string Command;
    In >> Command;
    if (Command == "move") {
      uint32_t X = 0, Y = 0;
      In >> X >> Y;
      Move(X, Y);
    } else if (Command == "down" || Command == "up") {
      Button(BTN_LEFT, Command == "down");
    } else if (Command == "click") {
      int Which = 1;
      In >> Which;
      // Without a number Which keeps its 1, and a number other than 2 or 3 also means the left
      // button.
      const uint32_t Code = Which == 3 ? BTN_RIGHT : Which == 2 ? BTN_MIDDLE : BTN_LEFT;
      Button(Code, true);
      // Ends the press in a frame of its own; the release is closed by the common Frame below.
      Frame();
      Button(Code, false);
    } else if (Command == "wheel") {
      int Steps = 0;
      In >> Steps;
      Wheel(Steps);
    } else if (!Command.empty()) {
      // Takes the place of "ok", so each input line still gets exactly one line in answer. An
      // empty line falls through and is answered "ok".
      std::cout << "unknown command " << Command << std::endl;
      continue;
    }
    Frame();
    // Returns once the compositor has handled the requests sent before it, which is what makes
    // "ok" a promise to the caller; a negative result means the connection is lost.
    if (wl_display_roundtrip(Display) < 0) {
      std::cerr << "murel_vpointer: the compositor went away\n";
      return 1;
    }
    // endl flushes; a caller waiting on a pipe would otherwise not see the answer.
    std::cout << "ok" << std::endl;
  }
  Close();
  // Lets the compositor handle the destroy request before the connection is closed.
  wl_display_roundtrip(Display);
  wl_display_disconnect(Display);
  return 0;
}
