/*
 * Keeps which tracked keys are down and where the pointer has got to, and turns lines of a
 * recording into the same calls a live reader makes. Key counts presses per virtual key, while
 * Motion and MoveTo keep a fractional position; their answers tell the caller whether a change
 * matters. ParseRecordedEvent checks one line of text, and ApplyRecordedEvent passes its result on
 * to Key or Motion.
 */
#include "platform/input/DeviceInput.h"

#include <linux/input-event-codes.h>

#include <charconv>
#include <cmath>

TDeviceInput::TDeviceInput() : KeyMap(UsKeyMap()) {}

void TDeviceInput::SetKeyMap(TKeyMap Map) {
  KeyMap = std::move(Map);
  // A key still physically down here has its later release ignored by Key, as one whose press was
  // never seen.
  Held.clear();
}

bool TDeviceInput::Key(uint32_t Code, bool Pressed) {
  const int Virtual = VirtualKeyOf(Code);
  if (!Virtual) return false;
  if (Pressed) {
    // Left and right Ctrl share one count: pressing both makes 2, and releasing one leaves 1, so
    // Ctrl stays down.
    ++Held[Virtual];
    return true;
  }
  const auto It = Held.find(Virtual);
  // A release without its press: the key went down before we looked.
  if (It == Held.end()) return false;
  // An entry exists only while its count is above zero; Keys and Motion test presence alone.
  if (--It->second <= 0) Held.erase(It);
  return true;
}

bool TDeviceInput::Motion(double Dx, double Dy) {
  Position += QPointF(Dx, Dy);
  return Held.count(VK_CONTROL) != 0;
}

bool TDeviceInput::MoveTo(QPointF Pos) {
  Position = Pos;
  return Held.count(VK_CONTROL) != 0;
}

void TDeviceInput::ReleaseAll() { Held.clear(); }

TKeySet TDeviceInput::Keys() const {
  TKeySet Keys;
  for (const auto& [Virtual, Count] : Held) Keys.set(static_cast<size_t>(Virtual));
  return Keys;
}

QPoint TDeviceInput::Travel() const {
  // Rounding only here keeps slow movement: three motions of 0.4 add up to 1.2 and read as 1.
  return {static_cast<int>(std::lround(Position.x())), static_cast<int>(std::lround(Position.y()))};
}

int TDeviceInput::VirtualKeyOf(uint32_t Code) const {
  const auto It = KeyMap.find(Code);
  return It == KeyMap.end() ? 0 : It->second;
}

TKeyMap TDeviceInput::UsKeyMap() {
  return {{KEY_LEFTCTRL, VK_CONTROL},
          {KEY_RIGHTCTRL, VK_CONTROL},
          {KEY_LEFTSHIFT, VK_SHIFT},
          {KEY_RIGHTSHIFT, VK_SHIFT},
          {KEY_LEFTALT, VK_MENU},
          {KEY_RIGHTALT, VK_MENU},
          {KEY_UP, VK_UP},
          {KEY_DOWN, VK_DOWN},
          {KEY_M, VK_M},
          {KEY_KPMINUS, VK_SUBTRACT}};
}

namespace {

// Skips spaces and one Separator; false when Separator is not next.
bool Expect(std::string_view& Text, char Separator) {
  while (!Text.empty() && Text.front() == ' ') Text.remove_prefix(1);
  if (Text.empty() || Text.front() != Separator) return false;
  Text.remove_prefix(1);
  return true;
}

template <typename T>
bool Number(std::string_view& Text, T& Value) {
  while (!Text.empty() && Text.front() == ' ') Text.remove_prefix(1);
  // A value too large for T fails as well, so a type of 70000 rejects the line instead of
  // wrapping.
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc()) return false;
  Text.remove_prefix(static_cast<size_t>(End - Text.data()));
  return true;
}

}  // namespace

std::optional<TRecordedEvent> ParseRecordedEvent(std::string_view Line) {
  int64_t Seconds = 0, Micro = 0;
  uint16_t Type = 0, Code = 0;
  int32_t Value = 0;
  if (!Expect(Line, '-') || !Expect(Line, '[') || !Number(Line, Seconds) || !Expect(Line, ',') ||
      !Number(Line, Micro) || !Expect(Line, ',') || !Number(Line, Type) || !Expect(Line, ',') ||
      !Number(Line, Code) || !Expect(Line, ',') || !Number(Line, Value) || !Expect(Line, ']'))
    return std::nullopt;
  // "- [3, 250000, 1, 29, 1]" passes and gives 3250000 microseconds, type 1, code 29, value 1.
  if (Seconds < 0 || Micro < 0 || Micro >= 1'000'000) return std::nullopt;
  // What may follow is the recorder's comment naming the event.
  while (!Line.empty() && (Line.front() == ' ' || Line.front() == '\r')) Line.remove_prefix(1);
  if (!Line.empty() && Line.front() != '#') return std::nullopt;
  return TRecordedEvent{Seconds * 1'000'000 + Micro, Type, Code, Value};
}

bool ApplyRecordedEvent(TDeviceInput& Input, const TRecordedEvent& Event) {
  switch (Event.Type) {
    case EV_KEY:
      // 2 is the keyboard's auto-repeat of a key already down.
      if (Event.Value != 0 && Event.Value != 1) return false;
      return Input.Key(Event.Code, Event.Value == 1);
    case EV_REL:
      // Each axis is an event of its own, so a diagonal move arrives as two calls.
      if (Event.Code == REL_X) return Input.Motion(Event.Value, 0);
      if (Event.Code == REL_Y) return Input.Motion(0, Event.Value);
      return false;
    default:
      return false;
  }
}
