#pragma once
// The settings dialog: every control mirrors one field of the panel's
// TSettings (or the always-show check mark) and stores its value the moment
// it changes; OK also writes the dialog's keys to the configuration file.
// Modeless, hidden by OK or its close button; its owner then destroys it and
// makes a new one when it is asked for again, which takes the state the
// last one kept in the owner's memory.
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class TRadioGroup;
class TSettingPanel;
class TplBrowseFolder;
struct TSettingDialogMemory;

class TForm_Setting : public QWidget {
  Q_OBJECT
 public:
  // Memory, where given, outlives the dialog: a dialog built again with it
  // takes the state this one left there.
  explicit TForm_Setting(std::unique_ptr<TSettingPanel> Panel,
                         TSettingDialogMemory* Memory = nullptr);
  ~TForm_Setting() override;

  // Shows the dialog modeless (FormShow runs when it was hidden) and brings
  // it to the front.
  void ShowDialog();
  // Called when the dialog is closed (OK or the window's close button), not
  // when the window manager iconifies it.
  std::function<void()> OnClosed;

  QGroupBox* GroupBox1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label_ViewTime = nullptr;
  QSlider* TrackBar_ShowTime = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label_HideTime = nullptr;
  QSlider* TrackBar_HideTime = nullptr;
  TRadioGroup* RadioGroup_WindowPos = nullptr;
  QCheckBox* CheckBox_OnCtrl = nullptr;
  QCheckBox* CheckBox_UseSkin = nullptr;
  QPushButton* Button1 = nullptr;
  QCheckBox* CheckBox_AlwaysShow = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QCheckBox* CheckBox_HideMode = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QLabel* Label3 = nullptr;
  QCheckBox* CheckBox_UseShift = nullptr;
  QCheckBox* CheckBox_UseAlt = nullptr;
  QLabel* Label4 = nullptr;
  QSlider* TrackBar_VolumeDistance = nullptr;
  QLabel* Label_VolumeDistance = nullptr;
  QCheckBox* CheckBox_ShowValue = nullptr;
  QCheckBox* CheckBox_UseHotKey = nullptr;
  QCheckBox* CheckBox_UseHotKeyMute = nullptr;
  TRadioGroup* RadioGroup_MouseDirection = nullptr;
  QPushButton* Button_OK = nullptr;
  TplBrowseFolder* plBrowseFolder1 = nullptr;

  void FormCreate();
  void FormShow();
  void TrackBar_ShowTimeChange();
  void TrackBar_HideTimeChange();
  void TrackBar_VolumeDistanceChange();
  void RadioGroup_WindowPosClick();
  void RadioGroup_MouseDirectionClick();
  void CheckBox_OnCtrlClick();
  void CheckBox_UseSkinClick();
  void CheckBox_AlwaysShowClick();
  void SetModeClick();
  void HideModeCheckClick(QObject* Sender);
  void CheckBox_UseHotKeyClick();
  void CheckBox_UseHotKeyMuteClick();
  void Button1Click();
  void Button_OKClick();
  void UpdateHideModeControls();

 protected:
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

 private:
  void CreateComponents();
  void ConnectHandlers();
  void KeepState() const;
  void RecallState();
  void KeepBrowserPlace() const;
  void RecallBrowserPlace();
  std::unique_ptr<TSettingPanel> Panel;
  TSettingDialogMemory* const Memory;
};
