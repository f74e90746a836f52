#pragma once
// What the settings dialog may touch of the panel it edits: the settings
// record, the skin and layout calls, the always-show mark and the hide timer.
// The panel implements it (app/SettingPanelLink.cpp), so the dialog sits
// below the panel and knows nothing else of it.
#include "settings/Settings.h"

class TSettingPanel {
 public:
  virtual ~TSettingPanel() = default;

  // The record the panel reads at every tick; the dialog edits it in place.
  virtual TSettings& Settings() = 0;

  // Skins and layout.
  virtual void LoadSkin() = 0;
  virtual void RestoreDefaultSkin() = 0;
  virtual void PlaceControls(bool LeftCorner) = 0;
  virtual bool SkinLoaded() const = 0;
  virtual void SetSkinLoaded(bool Loaded) = 0;

  // The check mark of the panel's always-show menu item, set without running
  // the item's own handler.
  virtual bool AlwaysShowChecked() const = 0;
  virtual void SetAlwaysShowChecked(bool Checked) = 0;
  // Lets an open panel close after the hide delay.
  virtual void EnableHideTimer() = 0;

  // The panel's tick may sleep; what a handler changed is read when it wakes.
  virtual void Wake() = 0;
};
