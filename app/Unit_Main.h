#pragma once
// The panel: a borderless, topmost strip of pictures docked in a top corner
// of the primary screen. It owns the mixer, the tray icon, the popup menu and
// the three timers that drive the whole program.
#include "app/PanelLayout.h"
#include "app/Quiescence.h"
#include "platform/TForm.h"
#include "settings/Settings.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include <array>
#include <exception>
#include <functional>
#include <memory>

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

// The tray icon's tip, and the tip while there is no sound device.
inline const QString TrayTip = QStringLiteral("Murel");
QString NoDeviceTrayTip();

// A label's look as the skin code restores it.
struct TFontCopy {
  QFont Font;
  QColor Color;
};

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
  TTimer* Timer_Hide = nullptr;
  TTimer* Timer_Show = nullptr;
  TForm_Setting* Form_Setting = nullptr;
  TVolumeView* VolumeView = nullptr;
  // Makes Form_Setting when it is first asked for: most runs never open it,
  // and its fonts and widgets cost a tenth of the program's memory.
  std::function<TForm_Setting*()> CreateFormSetting;

  // Copies of the built-in look (background, max, min, bar, meter; and the
  // fonts of Label_Vol, Label_VolVal, Label_Mute), alive from FormCreate to
  // FormClose.
  std::array<QImage, 5> DefaultPictures;
  std::array<TFontCopy, 3> DefaultFonts;

  // Settings and panel state.
  TSettings Settings;
  bool PanelOpen = false;
  int32_t PanelWidth = 0;
  int32_t PanelHeight = 0;
  int32_t SavedLeft = 0;
  int32_t SavedTop = 0;
  uint32_t LastInsideTick = 0;
  uint32_t LastAwayTick = 0;
  QPoint HotSpot;
  bool MuteArmed = false;
  // Hidden mode.
  bool HideActive = false;
  QPoint HideStartPos;
  int32_t HideStartVolume = 0;
  QPoint HideLastPos;
  bool HideMuteKeyWasDown = false;
  // Skins and layout.
  bool SkinLoaded = false;
  TPanelLayout PanelLayout;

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
  bool Closed() const { return FClosed; }
  void Exit1Click();
  void Button_ExitClick();
  void Popup_SettingClick();
  void TaskTrayMini1MouseUp(int Button, int X, int Y);

  // The 10 ms tick and the corner docking.
  void Timer1Timer();
  void CornerStep();
  void Timer_ShowTimer();
  void Timer_HideTimer();
  void PopUp_AlwaysShowClick();
  bool AlwaysShow() const;

  // Volume control and display.
  void MeterTracking();
  void Mixer1ControlChange(TMixer* Sender, TMixerDev* Dev, TMixerItem* Item, TMixerCtrl* Ctrl);
  void CheckBox_MuteClick();
  void CheckBox_MuteMouseMove();
  void Image_BGMouseMove();
  void Image_MinMouseMove();
  void Image_MaxMouseMove();
  void FormMouseWheelDown();
  void FormMouseWheelUp();
  bool IsCtrlDown() const;
  // The key gate of OnCtrl.
  bool KeyGatePasses() const;

  // Hidden mode.
  void HideModeTick();

  // Skins and layout.
  void LoadSkin();
  void RestoreDefaultSkin();
  void PlaceControls(bool LeftCorner);
  void NudgeMasterVolume();
  // Image_VolBar centred vertically on the meter.
  void CentreBar();

  // The tick sleeps while the next one could change nothing, and wakes on
  // raw input, a pointer warp, a mixer notification, or a change of
  // settings, mode or bounds. Where warps cannot be watched, the slow poll
  // of Timer_Wake finds them instead.
  TTimer* Timer_Wake = nullptr;
  void Wake();
  bool Asleep() const { return Quiet.Asleep; }
  void Timer_WakeTimer();

  // Runs an event handler of the panel: a lost sound device starts the
  // recovery quietly, any other failure is reported in an error box.
  template <class F>
  void RunHandler(F&& Handler) {
    try {
      Handler();
    } catch (const std::exception& Error) {
      HandlerFailed(Error);
    }
  }
  void HandlerFailed(const std::exception& Error);
  // A mixer failure inside the tick: shown once, not on every tick and never
  // stacked; armed again once the mixer has answered. A lost device is no
  // failure of the user's: it shows no box.
  void ReportTickError(const std::exception& Error);
  void ClearTickError() { TickErrorShown = false; }
  bool TickErrorShown = false;

  // Recovery from a lost master device (unplugged, sound server restarted):
  // the dead device is dropped and the mixer scanned again with back-off
  // until a device with a speakers line answers. Idle while healthy. The
  // loss is logged once and the tray tip says so while it lasts.
  TTimer* Timer_Recover = nullptr;
  // Milliseconds until the next scan; 0 while the device is healthy.
  int RecoverDelay = 0;
  bool Recovering() const { return RecoverDelay > 0; }
  void CreateRecovery();
  void DeviceFailed();
  // Looks for a master device every so often, without a report: after a
  // loss, and from the start when there is none (a sound server that starts
  // after the program at login).
  void AwaitDevice();
  void Timer_RecoverTimer();
  // An EMixerError saying that the device is gone.
  static bool IsDeviceGone(const std::exception& Error);

 protected:
  QPoint PositionChanging(QPoint Proposed) override;
  bool DragByBackground() override;
  void wheelEvent(QWheelEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void BoundsChanged() override { Wake(); }

 private:
  void CreateComponents();
  void WriteConfiguration();
  void AfterTick();
  TTickInput ReadTickInput() const;
  TTickOutput ReadTickOutput() const;
  bool KeysHeldInActivation() const;
  TQuiescence Quiet;
  std::unique_ptr<QObject> RawInput;
  std::unique_ptr<QObject> Warps;
  std::unique_ptr<TQuitSignals> QuitSignals;
  int WheelRemainder = 0;
  bool FClosed = false;
};
