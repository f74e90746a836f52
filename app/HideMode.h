#pragma once
// Hidden mode: volume and mute set from the cursor and keys while Ctrl (and,
// as configured, Shift and Alt) is held, anywhere on the screen.
#include <QPoint>

#include <cstdint>

struct TSettings;
class TMixer;
class TVolumeView;

class THideMode {
 public:
  // One tick: reads the pointer and keys, sets the mixer and moves, draws,
  // shows or hides the indicator View.
  void HideModeTick(const TSettings& Settings, TMixer& Mixer, TVolumeView* View);
  // The keys were down at the last tick.
  bool HideActive() const { return FHideActive; }
  // An arrow or the mute key held in an activation: each tick acts on it.
  bool KeysHeld() const;

 private:
  bool FHideActive = false;
  QPoint HideStartPos;
  int32_t HideStartVolume = 0;
  QPoint HideLastPos;
  bool HideMuteKeyWasDown = false;
  // The user was told once that this desktop hides keys and pointer.
  bool ToldUnseen = false;
  bool ToldKeysUnseen = false;
};
