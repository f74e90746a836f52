/*
 * Turns a compiled xkb keymap into a table from kernel key codes to the VK_ codes of the few
 * keysyms listed here. KeyMapFromText compiles the text, passes the keymap to KeyMapOf and frees
 * it on return; the table holds plain numbers, so it outlives the keymap.
 */
#include "platform/input/XkbKeyMap.h"

#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace {

// Left and right modifiers fold into one code, as do m and M. 0 means the keysym is of no
// interest, and KeyMapOf then adds nothing.
int VirtualKeyOfSym(xkb_keysym_t Sym) {
  switch (Sym) {
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
      return VK_CONTROL;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
      return VK_SHIFT;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
      return VK_MENU;
    case XKB_KEY_Up:
      return VK_UP;
    case XKB_KEY_Down:
      return VK_DOWN;
    case XKB_KEY_m:
    case XKB_KEY_M:
      return VK_M;
    case XKB_KEY_KP_Subtract:
      return VK_SUBTRACT;
    default:
      return 0;
  }
}

}  // namespace

TKeyMap KeyMapOf(xkb_keymap* Keymap) {
  TKeyMap Map;
  const xkb_keycode_t Last = xkb_keymap_max_keycode(Keymap);
  for (xkb_keycode_t Code = xkb_keymap_min_keycode(Keymap); Code <= Last; ++Code) {
    // xkb numbers keys 8 above the kernel.
    if (Code < 8) continue;
    // A key with no symbols in group 0 has zero levels and is skipped.
    const xkb_level_index_t Levels = xkb_keymap_num_levels_for_key(Keymap, Code, 0);
    for (xkb_level_index_t Level = 0; Level < Levels; ++Level) {
      // Syms will point into the keymap's own memory, so it is not freed here.
      const xkb_keysym_t* Syms = nullptr;
      const int Count = xkb_keymap_key_get_syms_by_level(Keymap, Code, 0, Level, &Syms);
      for (int I = 0; I < Count; ++I)
        if (const int Virtual = VirtualKeyOfSym(Syms[I]))
          // The lowest level wins: a key that gives M only with AltGr is
          // still first of all its own key.
          Map.emplace(Code - 8, Virtual);
    }
  }
  return Map;
}

std::optional<TKeyMap> KeyMapFromText(const QByteArray& Text) {
  // With no include paths and no environment names, the result depends on Text alone.
  const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> Context(
      xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                     XKB_CONTEXT_NO_ENVIRONMENT_NAMES)),
      xkb_context_unref);
  if (!Context) return std::nullopt;
  const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> Keymap(
      xkb_keymap_new_from_buffer(Context.get(), Text.constData(), static_cast<size_t>(Text.size()),
                                 XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS),
      xkb_keymap_unref);
  if (!Keymap) return std::nullopt;
  return KeyMapOf(Keymap.get());
}
