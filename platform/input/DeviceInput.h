#pragma once
// The keys and pointer motion read from the input devices themselves, where
// the desktop shows a program neither (a Wayland session): hidden mode needs
// Ctrl held anywhere and the pointer's travel. Plain state, fed by the
// libinput reader or by a recording.
#include "platform/Platform.h"

#include <QPointF>

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

// Which virtual key each device key (evdev code) stands for.
using TKeyMap = std::map<uint32_t, int>;

class TDeviceInput {
 public:
  TDeviceInput();
  // The keys as the desktop's keyboard layout has them; until then those of
  // a US layout. Keys held go up: they were counted under the old map.
  void SetKeyMap(TKeyMap Map);

  // Each returns true when hidden mode may need to look: a key it uses went
  // down or up, or the pointer moved while Ctrl is held.
  //
  // A key (evdev code) went down or up on one device. A key held on two
  // keyboards is up once both have let go.
  bool Key(uint32_t Code, bool Pressed);
  // Relative pointer motion, in the pixels the cursor moves by.
  bool Motion(double Dx, double Dy);
  // An absolute pointer (a tablet, a virtual machine's pointer) moved to Pos,
  // in screen pixels.
  bool MoveTo(QPointF Pos);
  // Every device has gone, and with it every key it held.
  void ReleaseAll();

  // The virtual keys held: Ctrl, Shift, Alt (left or right), the arrows up
  // and down, M and the keypad's minus. Other keys are not kept.
  TKeySet Keys() const;
  bool IsDown(int VirtualKey) const { return Keys().test(static_cast<size_t>(VirtualKey & 0xFF)); }
  // The sum of all motion since the start, in whole pixels: hidden mode
  // counts travel from where the keys went down, wherever that is.
  QPoint Travel() const;

  // The virtual key a device's key stands for; 0 when it is none we keep.
  int VirtualKeyOf(uint32_t Code) const;
  // Ctrl, Shift, Alt, the arrows up and down, M and the keypad's minus
  // where a US layout has them.
  static TKeyMap UsKeyMap();

 private:
  TKeyMap KeyMap;
  std::map<int, int> Held;  // virtual key → devices holding it
  QPointF Position;
};

// One event of a recording made with `libinput record`, which lists each
// device's kernel events as "- [sec, usec, type, code, value]".
struct TRecordedEvent {
  int64_t Microseconds = 0;  // since the recording began
  uint16_t Type = 0;
  uint16_t Code = 0;
  int32_t Value = 0;
};
// The event on Line, or none when the line holds none (the recording's
// description of devices, comments, blank lines).
std::optional<TRecordedEvent> ParseRecordedEvent(std::string_view Line);
// Applies a key or relative-motion event, with Input's answer. Key repeats,
// synchronisation and absolute axes (whose range the recording's device
// description holds) are passed over.
bool ApplyRecordedEvent(TDeviceInput& Input, const TRecordedEvent& Event);
