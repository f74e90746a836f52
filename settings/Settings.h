#pragma once
// The settings record and its three operations on the configuration file
// (section "Setting"). Which keys each operation touches, and in which order,
// is data in Settings.cpp.
#include "settings/IniFile.h"

#include <QString>

#include <cstdint>
#include <optional>

struct TSettings {
  uint32_t ShowCount = 0;  // ms the cursor rests on the hot spot before the panel opens
  uint32_t HideCount = 0;  // ms outside the corner region before the panel closes
  bool WindowPos = true;   // true: top-left corner, false: top-right
  bool OnCtrl = false;
  bool UseSkin = false;
  QString SkinDir;  // ends in "/"
  bool HideMode = false;
  bool UseShift = false;
  bool UseAlt = false;
  int32_t MouseDirection = 0;
  int32_t VolumeDistance = 10;
  bool ShowValue = true;
  bool UseHotKey = true;
  bool UseHotKeyMute = true;
  bool TrayIconLevel = false;  // the tray icon shows mute and the volume's level
  bool TrayTipVolume = false;  // the tray icon's tip adds the volume
};

// Panel state kept beside the settings. AlwaysShow is the check mark of the
// menu item; Left/Top are read into SavedLeft/SavedTop and written from the
// panel's current position.
struct TPanelState {
  bool AlwaysShow = false;
  int32_t Left = 0;
  int32_t Top = 0;
};

// The defaults; SkinDir is ProgramDir + "img/".
TSettings DefaultSettings(const QString& ProgramDir);

// Reads every key; the values held on entry are the defaults of missing or
// unreadable keys, so pass DefaultSettings() and a default TPanelState. A
// file that is there but cannot be read is logged. Called at start, it first
// removes what interrupted writes left beside the file.
void ReadSettings(const QString& Path, TSettings& Settings, TPanelState& State);

// The write at the end of an orderly run: never ShowCount, HideCount or
// WindowPos. Throws EIniWriteError when refused; then nothing is written.
void WriteSettingsAtExit(const QString& Path, const TSettings& Settings, const TPanelState& State);

// The write of the settings dialog's OK button: never SkinDir, HideMode,
// AlwaysShow, Left or Top. WindowPos comes from the dialog's corner choice
// and is not written without one. Throws EIniWriteError when refused.
void WriteSettingsOnOK(const QString& Path, const TSettings& Settings,
                       std::optional<bool> WindowPosChoice);
