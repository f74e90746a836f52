// The settings dialog's life and handlers. Each control writes its field of
// the panel's settings the moment its state changes; FormShow sets every
// control from the settings, so a value the control cannot hold (clamped, or
// off the slider's steps) comes back through its handler in the control's
// terms, exactly as if the user had moved it.
#include "dialog/Unit_Setting.h"

#include "browser/plFileDialog.h"
#include "dialog/RadioGroup.h"
#include "dialog/SettingPanel.h"
#include "forms/ErrorBox.h"
#include "forms/OffTaskbar.h"
#include "platform/Platform.h"
#include "support/ProgramPath.h"

#include <QCheckBox>
#include <QHideEvent>
#include <QIcon>
#include <QLabel>
#include <QShowEvent>
#include <QSlider>

#include <malloc.h>

namespace {

void SetLabelText(QLabel* Label, const QString& Text) {
  Label->setText(Text);
  Label->adjustSize();
}

QString DelayText(int Position) {
  return QString::asprintf(TForm_Setting::tr("[%1.1f秒]").toUtf8().constData(), Position / 10.0);
}

}  // namespace

TForm_Setting::TForm_Setting(std::unique_ptr<TSettingPanel> Panel, TSettingDialogMemory* Memory)
    : QWidget(nullptr,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Panel(std::move(Panel)),
      Memory(Memory) {
  KeepOffTaskbarWhenShown(this);
  CreateComponents();
  RecallState();
  FormCreate();
}

TForm_Setting::~TForm_Setting() { KeepState(); }

void TForm_Setting::FormCreate() {
  // The delay sliders are to show a plain channel without a selection range;
  // QSlider never draws one, so only the handlers remain to be attached,
  // after the design-time state so that building the controls runs none.
  ConnectHandlers();
}

void TForm_Setting::ShowDialog() {
  if (!isVisible()) {
    const QRect Screen = Platform().ScreenRect();
    move(Screen.x() + (Screen.width() - width()) / 2,
         Screen.y() + (Screen.height() - height()) / 2);
    show();
  }
  raise();
  activateWindow();
}

void TForm_Setting::showEvent(QShowEvent* Event) {
  // Restoring from the window manager's iconified state is no new showing.
  if (!Event->spontaneous()) CallHandler([this] { FormShow(); });
  QWidget::showEvent(Event);
}

void TForm_Setting::hideEvent(QHideEvent* Event) {
  QWidget::hideEvent(Event);
  if (!Event->spontaneous() && OnClosed) OnClosed();
}

void TForm_Setting::FormShow() {
  TSettings& S = Panel->Settings();
  TrackBar_ShowTime->setValue(static_cast<int>(S.ShowCount / 100));
  TrackBar_HideTime->setValue(static_cast<int>(S.HideCount / 100));
  RadioGroup_WindowPos->SetItemIndex(S.WindowPos ? 0 : 1);
  CheckBox_OnCtrl->setChecked(S.OnCtrl);
  CheckBox_UseSkin->setChecked(S.UseSkin);
  CheckBox_AlwaysShow->setChecked(Panel->AlwaysShowChecked());
  CheckBox_HideMode->setChecked(S.HideMode);
  CheckBox_UseShift->setChecked(S.UseShift);
  CheckBox_UseAlt->setChecked(S.UseAlt);
  RadioGroup_MouseDirection->SetItemIndex(S.MouseDirection);
  TrackBar_VolumeDistance->setValue(S.VolumeDistance);
  SetLabelText(Label_VolumeDistance, QString::number(S.VolumeDistance));
  CheckBox_ShowValue->setChecked(S.ShowValue);
  CheckBox_UseHotKey->setChecked(S.UseHotKey);
  CheckBox_UseHotKeyMute->setChecked(S.UseHotKeyMute);
  UpdateHideModeControls();
}

void TForm_Setting::TrackBar_ShowTimeChange() {
  Panel->Settings().ShowCount = static_cast<uint32_t>(TrackBar_ShowTime->value()) * 100;
  SetLabelText(Label_ViewTime, DelayText(TrackBar_ShowTime->value()));
}

void TForm_Setting::TrackBar_HideTimeChange() {
  Panel->Settings().HideCount = static_cast<uint32_t>(TrackBar_HideTime->value()) * 100;
  SetLabelText(Label_HideTime, DelayText(TrackBar_HideTime->value()));
}

void TForm_Setting::TrackBar_VolumeDistanceChange() {
  SetLabelText(Label_VolumeDistance, QString::number(TrackBar_VolumeDistance->value()));
  Panel->Settings().VolumeDistance = TrackBar_VolumeDistance->value();
}

void TForm_Setting::RadioGroup_WindowPosClick() {
  const int Index = RadioGroup_WindowPos->ItemIndex();
  if (Index == 0) Panel->Settings().WindowPos = true;
  if (Index == 1) Panel->Settings().WindowPos = false;
  // A skin's bitmaps keep their own layout; the panel moves to the other
  // corner at its next tick.
  if (!Panel->SkinLoaded()) Panel->PlaceControls(Panel->Settings().WindowPos);
}

void TForm_Setting::RadioGroup_MouseDirectionClick() {
  Panel->Settings().MouseDirection = RadioGroup_MouseDirection->ItemIndex();
}

void TForm_Setting::CheckBox_OnCtrlClick() {
  Panel->Settings().OnCtrl = CheckBox_OnCtrl->isChecked();
}

void TForm_Setting::CheckBox_UseSkinClick() {
  Panel->Settings().UseSkin = CheckBox_UseSkin->isChecked();
  if (CheckBox_UseSkin->isChecked()) {
    Panel->LoadSkin();
    Panel->SetSkinLoaded(true);
  } else {
    Panel->RestoreDefaultSkin();
  }
}

void TForm_Setting::CheckBox_AlwaysShowClick() {
  Panel->SetAlwaysShowChecked(CheckBox_AlwaysShow->isChecked());
  if (!CheckBox_AlwaysShow->isChecked()) Panel->EnableHideTimer();
}

void TForm_Setting::SetModeClick() {
  Panel->Settings().HideMode = CheckBox_HideMode->isChecked();
  UpdateHideModeControls();
}

void TForm_Setting::HideModeCheckClick(QObject* Sender) {
  TSettings& S = Panel->Settings();
  if (Sender == CheckBox_UseShift) S.UseShift = CheckBox_UseShift->isChecked();
  if (Sender == CheckBox_UseAlt) S.UseAlt = CheckBox_UseAlt->isChecked();
  if (Sender == CheckBox_ShowValue) S.ShowValue = CheckBox_ShowValue->isChecked();
}

void TForm_Setting::CheckBox_UseHotKeyClick() {
  Panel->Settings().UseHotKey = CheckBox_UseHotKey->isChecked();
}

void TForm_Setting::CheckBox_UseHotKeyMuteClick() {
  Panel->Settings().UseHotKeyMute = CheckBox_UseHotKeyMute->isChecked();
}

void TForm_Setting::UpdateHideModeControls() {
  const bool On = Panel->Settings().HideMode;
  for (QWidget* Control : std::initializer_list<QWidget*>{
           CheckBox_ShowValue, CheckBox_UseShift, CheckBox_UseAlt, Label3, Label_VolumeDistance,
           Label4, RadioGroup_MouseDirection, TrackBar_VolumeDistance, CheckBox_UseHotKey,
           CheckBox_UseHotKeyMute})
    Control->setEnabled(On);
}

void TForm_Setting::Button1Click() {
  plBrowseFolder1->RootDir = SkinBrowseRoot();
  // Kept for the run, whatever becomes of this dialog or its browser.
  RecallBrowserPlace();
  const bool Chosen = plBrowseFolder1->Execute();
  KeepBrowserPlace();
  // The browser's models, icons and file system watchers are gone: their
  // heap goes back to the system rather than waiting for the next one.
  // The icon theme's index, which only the browser's folders read, is
  // dropped too (setting the same paths again) and read anew by the next.
  QIcon::setThemeSearchPaths(QIcon::themeSearchPaths());
  malloc_trim(0);
  if (!Chosen) return;
  QString Dir = plBrowseFolder1->Directory();
  if (!Dir.endsWith(QLatin1Char('/'))) Dir += QLatin1Char('/');
  Panel->Settings().SkinDir = Dir;
  // SkinLoaded stays as LoadSkin leaves it: whether the new folder held a bitmap.
  if (CheckBox_UseSkin->isChecked()) Panel->LoadSkin();
}

void TForm_Setting::Button_OKClick() {
  std::optional<bool> WindowPos;
  if (RadioGroup_WindowPos->ItemIndex() >= 0) WindowPos = RadioGroup_WindowPos->ItemIndex() == 0;
  // A refused write throws before the dialog hides, so it stays open.
  WriteSettingsOnOK(ConfigFilePath(), Panel->Settings(), WindowPos);
  hide();
}
