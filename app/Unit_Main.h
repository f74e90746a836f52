#pragma once
// The panel: a borderless, topmost strip of pictures docked in a top corner
// of the primary screen. It owns the mixer, the tray icon, the popup menu and
// the timers that drive the whole program, and the state its concerns share;
// corner docking, hidden mode, the tick's sleep, recovery and the skin are
// classes of their own (docs/architecture.md).
#include "app/CornerDock.h"
#include "app/HideMode.h"
#include "app/PanelSkin.h"
#include "app/Quiescence.h"
#include "app/Recovery.h"
#include "forms/TForm.h"
#include "settings/Settings.h"

#include <QIcon>
#include <QPoint>

#include <array>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class TForm_Setting;
class TImage;
class TMixer;
class TMixerCtrl;
class TMixerDev;
class TMixerDriver;
class TMixerItem;
class TQuitSignals;
class TTaskTrayMini;
class TTimer;
class TVolumeView;

class TForm_murelMain : public TForm {
  Q_OBJECT
 public:
  // Builds the components, scans the mixer through Driver (not owned), then
  // runs FormCreate.
  explicit TForm_murelMain(TMixerDriver* Driver);
  // Writes nothing and shows nothing: Close() has saved the configuration.
  ~TForm_murelMain() override;

  // The other two forms, created after the panel by the program entry.
  void SetForms(TForm_Setting* Setting, TVolumeView* View);

  // Components.
  TImage* Image_BG = nullptr;
  TImage* Image_Min = nullptr;
  TImage* Image_Max = nullptr;
  QLabel* Label_Mute = nullptr;
  TImage* Image_VolMeter = nullptr;
  TImage* Image_VolBar = nullptr;
  QLabel* Label_Vol = nullptr;
  QLabel* Label_VolVal = nullptr;
  QCheckBox* CheckBox_Mute = nullptr;
  QPushButton* Button_Exit = nullptr;
  TMixer* Mixer1 = nullptr;
  TTimer* Timer1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* PopUp_AlwaysShow = nullptr;
  QAction* Popup_Setting = nullptr;
  QAction* Exit1 = nullptr;
  TTaskTrayMini* TaskTrayMini1 = nullptr;
  // The corner's delay before closing; the settings dialog starts it too.
  TTimer* Timer_Hide = nullptr;
  TForm_Setting* Form_Setting = nullptr;
  TVolumeView* VolumeView = nullptr;
  // Makes Form_Setting when it is first asked for: most runs never open it,
  // and its fonts and widgets cost a tenth of the program's memory.
  std::function<TForm_Setting*()> CreateFormSetting;

  // Settings and panel state.
  TSettings Settings;
  // The panel's full size: its background picture's.
  int32_t PanelWidth = 0;
  int32_t PanelHeight = 0;
  bool MuteArmed = false;
  // A skin's bitmap is shown: the controls keep the skin's layout.
  bool SkinLoaded = false;

  // Lifecycle and commands.
  void FormCreate();
  void FormCloseQuery(bool& CanClose);
  void FormClose();
  // Asks the panel to close, as "Exit" and "×" do: detaches the mixer,
  // stops every timer and watcher, removes the tray icon, writes the
  // configuration file (a refusal is reported in the error box, with nothing
  // left running that could act while it is open) and ends the message
  // loop. Once only; the tick and Wake() do nothing from then on.
  void Close();
  // An end that no one watches (TERM, INT, HUP: a logout; the event loop
  // ended some other way): as Close(), but a refused write is reported
  // quietly (ReportQuietly) and the end goes on.
  void EndUnattended();
  bool Closed() const { return FClosed; }
  // The display went away and Qt is about to end the process: the
  // configuration is written as Close() writes it, at once; a refusal is
  // reported quietly, no box can show any more.
  void DisplayLost();
  void Exit1Click();
  void Button_ExitClick();
  void Popup_SettingClick();
  void TaskTrayMini1MouseUp(int Button, int X, int Y);
  // A middle click over the tray icon toggles mute.
  void TaskTrayMini1MMouseUp();

  // The 10 ms tick and the corner docking, TCornerDock.
  void Timer1Timer();
  void PopUp_AlwaysShowClick();
  bool AlwaysShow() const;
  const TCornerDock& Dock() const { return *FDock; }
  bool PanelOpen() const { return FDock->PanelOpen(); }

  // Volume control and display.
  void Mixer1ControlChange(TMixer* Sender, TMixerDev* Dev, TMixerItem* Item, TMixerCtrl* Ctrl);
  void CheckBox_MuteClick();
  void CheckBox_MuteMouseMove();
  void Image_BGMouseMove();
  void Image_MinMouseMove();
  void Image_MaxMouseMove();
  void FormMouseWheelDown();
  void FormMouseWheelUp();

  // Hidden mode, THideMode.
  const THideMode& HiddenMode() const { return FHideMode; }

  // Skins and layout, TPanelSkin; a failure to read the skin's description
  // or one of its bitmaps is reported in an error box (quietly at start,
  // which it must not hold: the look in force stays). Loaded or restored
  // after start-up, a look has its captions measured at once. Each ends by
  // drawing the volume and mute on the look now in force, as a notification
  // would.
  void LoadSkin();
  void RestoreDefaultSkin();
  void PlaceControls(bool LeftCorner);
  const TPanelSkin& Skin() const { return *FSkin; }
  // Draws the master line's volume and mute as a change notification would.
  void NudgeMasterVolume();

  // The tick sleeps while the next one could change nothing, and wakes on
  // raw input, a pointer warp, a mixer notification, or a change of
  // settings, mode or bounds. Where warps cannot be watched, the slow poll
  // of Timer_Wake finds them instead.
  TTimer* Timer_Wake = nullptr;
  void Wake();
  // Another program changed the mixer while the tick slept: the tick runs
  // once at once, and sleeps again if it changes nothing.
  void WakeForChange();
  // A while after the panel, the menu or the dialog closed, the heap they
  // used goes back to the system and the panel's drawn pictures are
  // forgotten. Reopened meanwhile, the wait starts again.
  TTimer* Timer_Release = nullptr;
  void PopupClosed();
  bool Asleep() const { return Quiet.Asleep(); }

  // Runs an event handler of the panel: a lost sound device starts the
  // recovery quietly, any other failure is reported in an error box (at
  // start quietly: no one asked for it).
  template <class F>
  void RunHandler(F&& Handler) {
    try {
      Handler();
    } catch (const std::exception& Error) {
      HandlerFailed(Error);
    }
  }

  // Recovery from a lost master device, TRecovery.
  const TRecovery& Recovery() const { return *FRecovery; }
  bool Recovering() const { return FRecovery->Recovering(); }

 protected:
  QPoint PositionChanging(QPoint Proposed) override;
  bool DragByBackground() override;
  // A drag's end: the next tick brings the panel back onto the screen, even
  // when the release woke it while the drag still ran.
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void BoundsChanged() override;
  // The captions are measured, and the exit button styled, before the
  // panel first maps.
  void showEvent(QShowEvent* Event) override;

 private:
  void CreateComponents();
  void ApplySkin();
  void SetCaption(QLabel* Label, const QString& Text) { FSkin->SetCaption(Label, Text); }
  void HandlerFailed(const std::exception& Error);
  // A box for what the user did; quietly while starting or ending.
  void Report(const QString& Text);
  void CloseWith(bool ByUser);
  // A mixer failure inside the tick: shown once, not on every tick and never
  // stacked; armed again once the mixer has answered. A lost device is no
  // failure of the user's: it shows no box.
  void ReportTickError(const std::exception& Error);
  void ClearTickError() { TickErrorShown = false; }
  bool TickErrorShown = false;
  // The tick's steps.
  void HideModeTick();
  void MeterTracking();
  void Timer_WakeTimer();
  void Timer_ReleaseTimer();
  bool IsCtrlDown() const;
  // The key gate of OnCtrl.
  bool KeyGatePasses() const;
  void WriteConfiguration(bool ReportInBox);
  bool Starting = false;
  void AfterTick();
  // The tick runs again after sleeping.
  void Resume();
  TTickInput ReadTickInput() const;
  TTickOutput ReadTickOutput() const;
  void DeviceFailed() { FRecovery->DeviceFailed(); }
  TQuiescence Quiet;
  THideMode FHideMode;
  std::unique_ptr<QObject> RawInput;
  std::unique_ptr<QObject> Warps;
  std::unique_ptr<TQuitSignals> QuitSignals;
  // The tray icon's volume and level, where the settings ask for them.
  void ShowTrayVolume();
  // Made when first shown, by TVolumeLook.
  std::array<QIcon, 4> VolumeIcons;
  std::unique_ptr<TRecovery> FRecovery;
  std::unique_ptr<TCornerDock> FDock;
  std::unique_ptr<TPanelSkin> FSkin;
  int WheelRemainder = 0;
  bool FClosed = false;
  bool PanelWasShown = false;
};
