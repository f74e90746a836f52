#pragma once
// The device keys that carry the keysyms hidden mode asks for, under the
// desktop's keyboard layout: M is not where a US layout has it everywhere,
// and Caps Lock may be a Ctrl.
#include "platform/input/DeviceInput.h"

#include <QByteArray>

#include <optional>

struct xkb_keymap;

// Every key with the keysym at any level of the first layout group.
TKeyMap KeyMapOf(xkb_keymap* Keymap);
// From the text of a keymap as a Wayland compositor sends it; none when it
// does not compile.
std::optional<TKeyMap> KeyMapFromText(const QByteArray& Text);
