// The panel's life: creation of its look and state, the close sequence and
// the commands of its menu, its tray icon and its exit button.
#include "app/BuiltinLook.h"
#include "app/Caption.h"
#include "app/Unit_Main.h"
#include "dialog/Unit_Setting.h"
#include "mixer/Mixers.h"
#include "platform/ErrorBox.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/ProgramPath.h"
#include "platform/QuitSignals.h"
#include "platform/TImage.h"
#include "platform/TTimer.h"
#include "shell/TaskTrayMini.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>

namespace {
TFontCopy CopyFont(const QLabel* Label) {
  return {Label->font(), Label->palette().color(QPalette::WindowText)};
}
}  // namespace

TForm_murelMain::TForm_murelMain(TMixerDriver* Driver)
    : TForm(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::X11BypassWindowManagerHint) {
  CreateComponents();
  Mixer1 = new TMixer(Driver, this);
  Mixer1->Target->LineType = TMixerLineTypes{dtSpeakers};
  Mixer1->OnControlChange = [this](TMixer* Sender, TMixerDev* Dev, TMixerItem* Item,
                                   TMixerCtrl* Ctrl) {
    const bool WasAsleep = Asleep();
    Wake();
    RunHandler([&] { Mixer1ControlChange(Sender, Dev, Item, Ctrl); });
    // The poll would have ticked within this interval already: a resting
    // cursor on the meter undoes an outside change at once.
    if (WasAsleep) RunHandler([this] { Timer1Timer(); });
  };
  Mixer1->OnLineChange = [this](TMixer*, TMixerDev*, TMixerItem*) { Wake(); };
  CreateRecovery();
  // The form has finished loading: the mixer scans before FormCreate.
  Mixer1->Loaded();
  FormCreate();
  // Closing ends the signal watch, so it does not close from inside the
  // watch's own handler.
  QuitSignals = std::make_unique<TQuitSignals>(
      [this] { QMetaObject::invokeMethod(this, [this] { Close(); }, Qt::QueuedConnection); },
      nullptr);
  RawInput = Platform().WatchRawInput([this] { Wake(); });
  if (RawInput) Warps = Platform().WatchWarps([this] { Wake(); });
  if (!RawInput)
    qCInfo(lcInput) << "no raw input events (no X11 display with X Input 2): the tick runs every"
                    << Timer1->Interval() << "ms";
  else if (!Warps)
    qCInfo(lcInput) << "pointer warps cannot be watched (the X server refuses RECORD): the pointer"
                    << "is polled every" << Timer_Wake->Interval() << "ms while the tick sleeps";
}

TForm_murelMain::~TForm_murelMain() = default;

void TForm_murelMain::SetForms(TForm_Setting* Setting, TVolumeView* View) {
  Form_Setting = Setting;
  VolumeView = View;
}

void TForm_murelMain::FormCreate() {
  // 1, 2: copies of the built-in look, before any skin is applied.
  DefaultPictures = {Image_BG->Picture(), Image_Max->Picture(), Image_Min->Picture(),
                     Image_VolBar->Picture(), Image_VolMeter->Picture()};
  DefaultFonts = {CopyFont(Label_Vol), CopyFont(Label_VolVal), CopyFont(Label_Mute)};
  // 3: the configuration file.
  TPanelState State;
  Settings = DefaultSettings(ProgramDir());
  // An installed copy has no img/ of its own: its sample skin is shared.
  Settings.SkinDir = DefaultSkinDir();
  ReadSettings(ConfigFilePath(), Settings, State);
  PopUp_AlwaysShow->setChecked(State.AlwaysShow);
  SavedLeft = State.Left;
  SavedTop = State.Top;
  // 4: Qt widgets paint double-buffered already.
  // 5, 6: the skin or the built-in layout for the corner. A failure in one
  // step is reported and the remaining steps still run, so the panel is
  // always usable.
  if (Settings.UseSkin) RunHandler([this] { LoadSkin(); });
  if (!SkinLoaded) RunHandler([this] { PlaceControls(Settings.WindowPos); });
  // 7, 8: position, and closed in every case; in always-show mode the
  // first tick gives the panel its size.
  if (AlwaysShow())
    SetBounds(SavedLeft, SavedTop, 0, 0);
  else
    SetBounds(0, 0, 0, 0);
  PanelOpen = false;
  // 9, 10
  RunHandler([this] { SetCaption(Label_VolVal, QString::number(Mixer1->GetMasterVolume())); });
  PanelWidth = Image_BG->width();
  PanelHeight = Image_BG->height();
  // 11
  TaskTrayMini1->SetIcon(NIM_ADD, ProgramIcon(), TrayTip);
  // 12: the display as a change notification would draw it.
  RunHandler([this] { NudgeMasterVolume(); });
  // 13
  CentreBar();
  Timer1->SetEnabled(true);
  if (!Mixer1->MasterItem()) AwaitDevice();
}

void TForm_murelMain::CentreBar() {
  Image_VolBar->move(Image_VolBar->x(),
                     Image_VolMeter->y() + (Image_VolMeter->height() - Image_VolBar->height()) / 2);
}

void TForm_murelMain::FormCloseQuery(bool& CanClose) {
  Mixer1->OnControlChange = nullptr;
  CanClose = true;
}

// Everything that could act later stops here, the delay timers included:
// the configuration is written next, and the error box that reports a
// refused write runs the event loop while the other forms may be gone.
void TForm_murelMain::FormClose() {
  DefaultPictures = {};
  DefaultFonts = {};
  for (TTimer* Timer : {Timer1, Timer_Show, Timer_Hide, Timer_Wake, Timer_Recover})
    Timer->SetEnabled(false);
  RawInput.reset();
  Warps.reset();
  QuitSignals.reset();
  TaskTrayMini1->SetIcon(NIM_DELETE, ProgramIcon(), TrayTip);
}

void TForm_murelMain::WriteConfiguration() {
  const TPanelState State{AlwaysShow(), Left(), Top()};
  try {
    WriteSettingsAtExit(ConfigFilePath(), Settings, State);
  } catch (const std::exception& Error) {
    ShowErrorBox(QString::fromUtf8(Error.what()));
  }
}

void TForm_murelMain::Close() {
  if (FClosed) return;
  bool CanClose = true;
  FormCloseQuery(CanClose);
  if (!CanClose) return;
  FClosed = true;
  FormClose();
  WriteConfiguration();
  QCoreApplication::quit();
}

void TForm_murelMain::Exit1Click() { Close(); }

void TForm_murelMain::Button_ExitClick() { Close(); }

void TForm_murelMain::Popup_SettingClick() {
  if (!Form_Setting && CreateFormSetting) Form_Setting = CreateFormSetting();
  if (Form_Setting) Form_Setting->ShowDialog();
}

void TForm_murelMain::TaskTrayMini1MouseUp(int Button, int X, int Y) {
  if (Button == mbLeft) PopupMenu1->popup(QPoint(X, Y));
}
