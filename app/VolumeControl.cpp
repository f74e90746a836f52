// Volume and mute from the cursor over the open panel, the wheel and the
// mute check box; the display follows the mixer's notifications only, so a
// change made anywhere (here, in hidden mode, by another program) is drawn
// the same way.
#include "app/BuiltinLook.h"
#include "app/Unit_Main.h"
#include "forms/ErrorBox.h"
#include "forms/TImage.h"
#include "mixer/Mixers.h"
#include "platform/Platform.h"
#include "tray/TaskTrayMini.h"

#include <QCheckBox>
#include <QEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// Rounded to single precision, then to the nearest integer, halves to even.
int RoundSingle(double Value) {
  return static_cast<int>(std::nearbyint(static_cast<float>(Value)));
}
}  // namespace

bool TForm_murelMain::IsCtrlDown() const { return Platform().IsKeyDown(VK_CONTROL); }

bool TForm_murelMain::KeyGatePasses() const { return !Settings.OnCtrl || IsCtrlDown(); }

void TForm_murelMain::MeterTracking() {
  if (!(PanelOpen() || AlwaysShow()) || !KeyGatePasses()) return;
  const QPoint P = Platform().GetCursorPos();
  const int X = P.x() - Left();
  const int Y = P.y() - Top();
  const QRect Meter = Image_VolMeter->geometry();
  const int L = Meter.x(), T = Meter.y(), W = Meter.width(), H = Meter.height();
  // A meter without width admits no mapping.
  if (W <= 0) return;
  if (X < L || X > L + W || Y < T || Y > T + H) return;
  const int V = RoundSingle(static_cast<double>(X - L) / W * 100);
  Mixer1->SetMasterVolume(V);
  SetCaption(Label_VolVal, QString::number(V));
}

void TForm_murelMain::Image_MinMouseMove() {
  if (!KeyGatePasses()) return;
  Mixer1->SetMasterVolume(0);
  SetCaption(Label_VolVal, QStringLiteral("0"));
}

void TForm_murelMain::Image_MaxMouseMove() {
  if (!KeyGatePasses()) return;
  Mixer1->SetMasterVolume(100);
  SetCaption(Label_VolVal, QStringLiteral("100"));
}

void TForm_murelMain::FormMouseWheelDown() {
  Mixer1->SetMasterVolume(std::max(Mixer1->GetMasterVolume() - 10, 0));
}

// The mixer keeps a raise at 100 and leaves a volume above it alone.
void TForm_murelMain::FormMouseWheelUp() {
  Mixer1->SetMasterVolume(Mixer1->GetMasterVolume() + 10);
}

void TForm_murelMain::CheckBox_MuteClick() { Mixer1->SetMasterMute(CheckBox_Mute->isChecked()); }

void TForm_murelMain::TaskTrayMini1MMouseUp() {
  if (Mixer1->MasterItem()) Mixer1->SetMasterMute(!Mixer1->GetMasterMute());
}

void TForm_murelMain::Image_BGMouseMove() { MuteArmed = true; }

void TForm_murelMain::CheckBox_MuteMouseMove() {
  if (!KeyGatePasses() || !MuteArmed) return;
  CheckBox_Mute->setChecked(!CheckBox_Mute->isChecked());
  MuteArmed = false;
}

void TForm_murelMain::Mixer1ControlChange(TMixer*, TMixerDev*, TMixerItem*, TMixerCtrl* Ctrl) {
  TMixerItem* Master = Mixer1->MasterItem();
  if (!Master) return;
  // The mixer answers again: a later failure of the tick deserves a report.
  ClearTickError();
  if (Ctrl == Master->VolumeCtrl()) {
    // A volume above 100 % (raised by another program) keeps the bar at the
    // meter's end instead of drawing it over the end piece or off the panel.
    const int V = std::min(Mixer1->GetMasterVolume(), 100);
    const QRect Meter = Image_VolMeter->geometry();
    const int N = RoundSingle(V * (Meter.width() / 100.0));
    Image_VolBar->move(N + Meter.x() - Image_VolBar->width() / 2, Image_VolBar->y());
    SetCaption(Label_VolVal, QString::number(Mixer1->GetMasterVolume()));
  }
  if (Ctrl == Master->MuteCtrl()) {
    CheckBox_Mute->setChecked(Mixer1->GetMasterMute());
    SetCaption(Label_Mute,
               CheckBox_Mute->isChecked() ? QStringLiteral("Mute On") : QStringLiteral("Mute Off"));
  }
  ShowTrayVolume();
}

// Driven by the mixer's notifications alone, like the panel's display; the
// host hears of a change only when the picture or the words changed.
void TForm_murelMain::ShowTrayVolume() {
  if (!Settings.TrayIconLevel && !Settings.TrayTipVolume) return;
  const int Volume = Mixer1->GetMasterVolume();
  // Without a volume the tip tells of the lost device (TRecovery).
  if (Volume < 0) return;
  const TTrayIconData& Shown = TaskTrayMini1->IconData();
  QIcon Icon = Shown.Icon;
  if (Settings.TrayIconLevel) {
    const TVolumeLook Look = VolumeLook(Volume, Mixer1->GetMasterMute());
    if (VolumeIcons[Look].isNull()) VolumeIcons[Look] = VolumeIcon(Look);
    Icon = VolumeIcons[Look];
  }
  const QString Tip =
      CutTrayTip(Settings.TrayTipVolume ? ProgramTrayTip(Volume) : ProgramTrayTip());
  if (Icon.cacheKey() == Shown.Icon.cacheKey() && Tip == Shown.Tip) return;
  TaskTrayMini1->SetIcon(IconModify, Icon, Tip);
}

// The bar follows controls that moved. Nothing is written: the user's
// volume stays exactly as it is and other programs hear of nothing.
void TForm_murelMain::NudgeMasterVolume() {
  TMixerItem* Master = Mixer1->MasterItem();
  if (!Master) return;
  if (Master->HasVolume())
    Mixer1ControlChange(Mixer1, Mixer1->CurrentDev(), Master, Master->VolumeCtrl());
  if (Master->HasMute())
    Mixer1ControlChange(Mixer1, Mixer1->CurrentDev(), Master, Master->MuteCtrl());
}

void TForm_murelMain::wheelEvent(QWheelEvent* Event) {
  Wake();
  // One event per full notch of 120; a remainder waits for the next delta.
  // Qt hands a vertical wheel turned with Alt held over as a horizontal one;
  // the wheel steps whatever keys are held.
  int Delta = Event->angleDelta().y();
  if (Delta == 0 && (Event->modifiers() & Qt::AltModifier)) Delta = Event->angleDelta().x();
  // A compositor may pass any axis value: one event counts for at most ten
  // notches, which keeps the loops short and the sum from overflowing.
  constexpr int MaxDelta = 10 * 120;
  WheelRemainder += std::clamp(Delta, -MaxDelta, MaxDelta);
  for (; WheelRemainder >= 120; WheelRemainder -= 120) RunHandler([this] { FormMouseWheelUp(); });
  for (; WheelRemainder <= -120; WheelRemainder += 120)
    RunHandler([this] { FormMouseWheelDown(); });
  Event->accept();
}

bool TForm_murelMain::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == CheckBox_Mute && Event->type() == QEvent::MouseMove) {
    Wake();
    RunHandler([this] { CheckBox_MuteMouseMove(); });
  }
  return TForm::eventFilter(Watched, Event);
}

void TForm_murelMain::HandlerFailed(const std::exception& Error) {
  if (TRecovery::IsDeviceGone(Error)) return DeviceFailed();
  Report(QString::fromUtf8(Error.what()));
}

void TForm_murelMain::ReportTickError(const std::exception& Error) {
  if (TRecovery::IsDeviceGone(Error)) return DeviceFailed();
  if (TickErrorShown) return;
  // Set before the box opens: ticks keep running inside its modal loop.
  TickErrorShown = true;
  ShowErrorBox(QString::fromUtf8(Error.what()));
}
