// The panel's life: creation of its look and state, the close sequence, the
// commands of its menu, its tray icon and its exit button, and its answers to
// the window's moves.
#include "app/BuiltinLook.h"
#include "app/Unit_Main.h"
#include "dialog/Unit_Setting.h"
#include "forms/ErrorBox.h"
#include "forms/TImage.h"
#include "forms/TTimer.h"
#include "mixer/Mixers.h"
#include "platform/Platform.h"
#include "support/Log.h"
#include "support/ProgramPath.h"
#include "support/QuitSignals.h"
#include "tray/TaskTrayMini.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include <exception>

TForm_murelMain::TForm_murelMain(TMixerDriver* Driver)
    : TForm(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::X11BypassWindowManagerHint) {
  CreateComponents();
  UseDesktopSurface();
  FSkin = std::make_unique<TPanelSkin>(
      TPanelControls{Image_BG, Image_Min, Image_Max, Label_Mute, Image_VolMeter, Image_VolBar,
                     Label_Vol, Label_VolVal, CheckBox_Mute, Button_Exit},
      [this] { NudgeMasterVolume(); });
  FDock = std::make_unique<TCornerDock>(
      this, Settings, PanelWidth, PanelHeight, [this] { return AlwaysShow(); }, Timer_Hide);
  Mixer1 = new TMixer(Driver, this);
  Mixer1->Target->LineType = TMixerLineTypes{dtSpeakers};
  Mixer1->OnControlChange = [this](TMixer* Sender, TMixerDev* Dev, TMixerItem* Item,
                                   TMixerCtrl* Ctrl) {
    const bool WasAsleep = Asleep();
    RunHandler([&] { Mixer1ControlChange(Sender, Dev, Item, Ctrl); });
    if (!WasAsleep) return;
    // The poll would have ticked within this interval already: a resting
    // cursor on the meter undoes an outside change at once.
    WakeForChange();
    RunHandler([this] { Timer1Timer(); });
  };
  Mixer1->OnLineChange = [this](TMixer*, TMixerDev*, TMixerItem*) { Wake(); };
  FRecovery = std::make_unique<TRecovery>(
      this, Mixer1, TaskTrayMini1,
      [this] {
        SetCaption(Label_VolVal, QString::number(Mixer1->GetMasterVolume()));
        Wake();
      },
      [this] {
        ClearTickError();
        Wake();
        try {
          NudgeMasterVolume();
        } catch (const std::exception& Error) {
          // Gone again already: back to the first delay.
          ReportTickError(Error);
        }
      });
  // The form has finished loading: the mixer scans before FormCreate.
  Mixer1->Loaded();
  FormCreate();
  // Closing ends the signal watch, so it does not close from inside the
  // watch's own handler.
  QuitSignals = std::make_unique<TQuitSignals>(
      [this] {
        QMetaObject::invokeMethod(
            this, [this] { EndUnattended(); }, Qt::QueuedConnection);
      },
      nullptr, [this] { DisplayLost(); });
  // A change of screens may leave the always-shown panel out of reach: the
  // next tick brings it back.
  const auto WatchScreen = [this](QScreen* Screen) {
    connect(Screen, &QScreen::geometryChanged, this, [this] { Wake(); });
  };
  for (QScreen* Screen : QGuiApplication::screens()) WatchScreen(Screen);
  connect(qApp, &QGuiApplication::screenAdded, this, WatchScreen);
  connect(qApp, &QGuiApplication::screenRemoved, this, [this] { Wake(); });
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
  // Nothing here waits on a box: the tray icon, the corner and hidden mode
  // come first.
  Starting = true;
  // 1, 2: copies of the built-in look, before any skin is applied.
  FSkin->KeepBuiltinLook();
  // 3: the configuration file.
  TPanelState State;
  Settings = DefaultSettings(ProgramDir());
  // An installed copy has no img/ of its own: its sample skin is shared.
  Settings.SkinDir = DefaultSkinDir();
  ReadSettings(ConfigFilePath(), Settings, State);
  PopUp_AlwaysShow->setChecked(State.AlwaysShow);
  FDock->SetSavedPos(State.Left, State.Top);
  // 4: Qt widgets paint double-buffered already.
  // 5, 6: the skin or the built-in layout for the corner. A failure in one
  // step is reported and the remaining steps still run, so the panel is
  // always usable.
  if (Settings.UseSkin) RunHandler([this] { ApplySkin(); });
  if (!SkinLoaded) RunHandler([this] { PlaceControls(Settings.WindowPos); });
  // 7, 8: position, and closed in every case; in always-show mode the
  // first tick gives the panel its size.
  if (AlwaysShow())
    SetBounds(State.Left, State.Top, 0, 0);
  else
    SetBounds(0, 0, 0, 0);
  // 9, 10
  RunHandler([this] { SetCaption(Label_VolVal, QString::number(Mixer1->GetMasterVolume())); });
  PanelWidth = Image_BG->width();
  PanelHeight = Image_BG->height();
  // 11
  TaskTrayMini1->SetIcon(IconAdd, ProgramIcon(), ProgramTrayTip());
  // 12: the display as a change notification would draw it.
  RunHandler([this] { NudgeMasterVolume(); });
  // 13
  FSkin->CentreBar();
  Timer1->SetEnabled(true);
  if (!Mixer1->MasterItem()) FRecovery->AwaitDevice();
  Starting = false;
}

void TForm_murelMain::FormCloseQuery(bool& CanClose) {
  Mixer1->OnControlChange = nullptr;
  CanClose = true;
}

// Everything that could act later stops here, the delay timers included:
// the configuration is written next, and the error box that reports a
// refused write runs the event loop while the other forms may be gone.
void TForm_murelMain::FormClose() {
  FSkin->ReleaseBuiltinLook();
  for (TTimer* Timer : {Timer1, FDock->Timer_Show, Timer_Hide, Timer_Wake})
    Timer->SetEnabled(false);
  FRecovery->Stop();
  RawInput.reset();
  Warps.reset();
  QuitSignals.reset();
  TaskTrayMini1->SetIcon(IconDelete, ProgramIcon(), TrayTip);
}

void TForm_murelMain::WriteConfiguration(bool ReportInBox) {
  const TPanelState State{AlwaysShow(), Left(), Top()};
  try {
    WriteSettingsAtExit(ConfigFilePath(), Settings, State);
  } catch (const std::exception& Error) {
    // The log has said why already.
    if (ReportInBox)
      ShowErrorBox(QString::fromUtf8(Error.what()));
    else
      ReportQuietly(QString::fromUtf8(Error.what()));
  }
}

void TForm_murelMain::Close() { CloseWith(true); }

void TForm_murelMain::EndUnattended() { CloseWith(false); }

void TForm_murelMain::CloseWith(bool ByUser) {
  if (FClosed) return;
  bool CanClose = true;
  FormCloseQuery(CanClose);
  if (!CanClose) return;
  FClosed = true;
  FormClose();
  WriteConfiguration(ByUser);
  QCoreApplication::quit();
}

void TForm_murelMain::DisplayLost() {
  if (FClosed) return;
  FClosed = true;
  bool CanClose = true;
  FormCloseQuery(CanClose);
  WriteConfiguration(false);
  // The process ends when this returns.
  SettleQuietReports();
}

void TForm_murelMain::Report(const QString& Text) {
  if (Starting || FClosed)
    ReportQuietly(Text);
  else
    ShowErrorBox(Text);
}

void TForm_murelMain::Exit1Click() { Close(); }

void TForm_murelMain::Button_ExitClick() { Close(); }

void TForm_murelMain::Popup_SettingClick() {
  if (!Form_Setting && CreateFormSetting) Form_Setting = CreateFormSetting();
  if (Form_Setting) Form_Setting->ShowDialog();
}

void TForm_murelMain::TaskTrayMini1MouseUp(int Button, int X, int Y) {
  if (Button != mbLeft) return;
  PopupTrayMenu(PopupMenu1, QPoint(X, Y));
}

void TForm_murelMain::LoadSkin() {
  FSkin->MeasureCaptions();
  ApplySkin();
}

void TForm_murelMain::ApplySkin() {
  SkinLoaded = false;
  QStringList Errors;
  SkinLoaded = FSkin->LoadSkin(Settings.SkinDir, Errors);
  if (SkinLoaded) {
    PanelWidth = Image_BG->width();
    PanelHeight = Image_BG->height();
  }
  // The bar follows the new meter before the report holds the event loop;
  // a mixer gone meanwhile does not swallow the report.
  std::exception_ptr Failure;
  try {
    NudgeMasterVolume();
  } catch (...) {
    Failure = std::current_exception();
  }
  if (!Errors.isEmpty()) Report(Errors.join(QLatin1Char('\n')));
  if (Failure) std::rethrow_exception(Failure);
}

void TForm_murelMain::RestoreDefaultSkin() {
  SkinLoaded = false;
  FSkin->RestoreDefaultSkin(Settings.WindowPos);
  PanelWidth = FSkin->BuiltinSize().width();
  PanelHeight = FSkin->BuiltinSize().height();
  NudgeMasterVolume();
}

void TForm_murelMain::showEvent(QShowEvent* Event) {
  FSkin->MeasureCaptions();
  if (Button_Exit->styleSheet().isEmpty())
    Button_Exit->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
  TForm::showEvent(Event);
}

void TForm_murelMain::PlaceControls(bool LeftCorner) { FSkin->PlaceControls(LeftCorner); }

bool TForm_murelMain::AlwaysShow() const { return PopUp_AlwaysShow->isChecked(); }

void TForm_murelMain::PopUp_AlwaysShowClick() {
  PopUp_AlwaysShow->setChecked(!PopUp_AlwaysShow->isChecked());
  FDock->AlwaysShowChanged();
}

QPoint TForm_murelMain::PositionChanging(QPoint Proposed) {
  TPlatform& Desk = Platform();
  return SnapToEdges(Proposed, Desk.ScreenRect().topLeft(), Desk.WorkArea(),
                     QSize(Width(), Height()));
}

bool TForm_murelMain::DragByBackground() {
  return AlwaysShow() && Platform().IsLeftButtonDownNow();
}

void TForm_murelMain::mouseReleaseEvent(QMouseEvent* Event) {
  const bool WasDragging = Dragging();
  TForm::mouseReleaseEvent(Event);
  if (WasDragging && !Dragging()) Wake();
}
