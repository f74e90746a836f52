// Hidden mode: while Ctrl (and, as configured, Shift and Alt) is held, the
// cursor's travel along one axis sets the volume relative to where the keys
// went down, the arrows step it and M toggles mute, with the indicator
// showing the volume above the starting point. The volume set from the cursor
// is absolute (start volume plus whole steps of travel), so nothing is carried
// from tick to tick. Keys are asked for only when the step needs them: an idle
// tick with Ctrl up is one pointer query.
#include "app/HideMode.h"
#include "indicator/Unit_VolumeView.h"
#include "mixer/Mixers.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "support/Log.h"

#include <QColor>

#include <algorithm>
#include <optional>

namespace {

// Bottom edge on the point's row, centred on its column; no clamping, so near
// the top of the screen it may stand partly above it.
void PlaceIndicator(TVolumeView* View, QPoint At) {
  View->SetBounds(At.x() - View->Width() / 2, At.y() - View->Height(), View->Width(),
                  View->Height());
}

// The volume the cursor asks for, or none when it has not moved on the axis
// of Direction (or Direction names no axis).
std::optional<int> CursorVolume(int Direction, int Distance, int StartVolume, QPoint Start,
                                QPoint Last, QPoint P) {
  switch (Direction) {
    case 0:
      if (P.x() == Last.x()) return std::nullopt;
      return StartVolume - (Start.x() - P.x()) / Distance;
    case 1:
      if (P.x() == Last.x()) return std::nullopt;
      return StartVolume + (Start.x() - P.x()) / Distance;
    case 2:
      if (P.y() == Last.y()) return std::nullopt;
      return StartVolume - (Start.y() - P.y()) / Distance;
    case 3:
      if (P.y() == Last.y()) return std::nullopt;
      return StartVolume + (Start.y() - P.y()) / Distance;
    default:
      return std::nullopt;
  }
}

}  // namespace

void THideMode::HideModeTick(const TSettings& Settings, TMixer& Mixer, TVolumeView* View) {
  TPlatform& Desk = Platform();
  if (!Desk.SeesAllInput() && !Desk.InputDevicesRequested() && !ToldUnseen) {
    ToldUnseen = true;
    qCWarning(lcInput).noquote()
        << "Hidden mode cannot see the keys and the pointer here: this Wayland desktop shows them "
           "to no program outside its own windows. Murel can read the input devices itself when "
           "started with --read-input-devices (see murel --help for what that means).";
  }
  // The arrow keys and M as ticked in the dialog, which this desktop hides.
  if ((Settings.UseHotKey || Settings.UseHotKeyMute) && Desk.SeesAllInput() && !Desk.SeesKeys() &&
      !Desk.InputDevicesRequested() && !ToldKeysUnseen) {
    ToldKeysUnseen = true;
    qCWarning(lcInput).noquote()
        << "Hidden mode's Ctrl+Up, Ctrl+Down and Ctrl+M do nothing here: GNOME shows those keys "
           "only to the window that has the focus, and Murel's extension could read them only by "
           "taking them from every other program. Ctrl, Shift, Alt and the pointer's motion "
           "work. Murel can read the keys from the input devices when started with "
           "--read-input-devices (see murel --help for what that means).";
  }
  const QPoint P = Desk.TravelPos();
  // Where the cursor is unknown, the indicator stands at a fixed place;
  // asked only while it is shown, not on every idle tick.
  const auto IndicatorAt = [&Desk](QPoint Cursor) {
    return Desk.IndicatorPlace().value_or(Cursor);
  };

  const bool K = Desk.IsKeyDown(VK_CONTROL) && (!Settings.UseShift || Desk.IsKeyDown(VK_SHIFT)) &&
                 (!Settings.UseAlt || Desk.IsKeyDown(VK_MENU));

  if (K && !FHideActive) {
    HideStartPos = P;
    HideStartVolume = Mixer.GetMasterVolume();
    PlaceIndicator(View, IndicatorAt(P));
    if (Settings.ShowValue) View->Show();
  }
  if (FHideActive && !K) View->Hide();

  bool M = false;
  if (K) {
    if (Settings.UseHotKey) {
      if (Desk.IsKeyDown(VK_UP)) Mixer.SetMasterVolume(Mixer.GetMasterVolume() + 1);
      if (Desk.IsKeyDown(VK_DOWN)) Mixer.SetMasterVolume(Mixer.GetMasterVolume() - 1);
    }
    PlaceIndicator(View, IndicatorAt(HideStartPos));
    View->DrawValue(Mixer.GetMasterVolume());

    // A distance below 1 can come only from a hand-edited file; one pixel
    // per step is the nearest meaningful value.
    const int Distance = std::max(1, Settings.VolumeDistance);
    if (const std::optional<int> Volume = CursorVolume(
            Settings.MouseDirection, Distance, HideStartVolume, HideStartPos, HideLastPos, P))
      Mixer.SetMasterVolume(*Volume);

    M = Desk.IsKeyDown(VK_M) || Desk.IsKeyDown(VK_SUBTRACT);
    if (M && !HideMuteKeyWasDown && Settings.UseHotKeyMute) {
      Mixer.SetMasterMute(!Mixer.GetMasterMute());
      View->SetColor(Mixer.GetMasterMute() ? QColor(255, 0, 0) : QColor(0, 0, 0));
      if (Settings.ShowValue) {
        // Mapped anew, so that it shows its new colour at once.
        View->Hide();
        View->Show();
      }
    }
  }

  HideLastPos = P;
  FHideActive = K;
  HideMuteKeyWasDown = M;
}

bool THideMode::KeysHeld() const {
  if (!FHideActive) return false;
  TPlatform& Desk = Platform();
  return Desk.IsKeyDown(VK_UP) || Desk.IsKeyDown(VK_DOWN) || Desk.IsKeyDown(VK_M) ||
         Desk.IsKeyDown(VK_SUBTRACT);
}
