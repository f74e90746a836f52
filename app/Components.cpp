// The panel's components in their stored order, with their design-time
// settings. Creation order is stacking order: later siblings lie above.
#include "app/BuiltinLook.h"
#include "app/Unit_Main.h"
#include "forms/ErrorBox.h"
#include "forms/TImage.h"
#include "forms/TTimer.h"
#include "mixer/Mixers.h"
#include "tray/TaskTrayMini.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

QFont DesignFont(const char* Face, int PixelSize, bool Bold = false) {
  QFont Font(QString::fromUtf8(Face));
  Font.setPixelSize(PixelSize);
  Font.setBold(Bold);
  return Font;
}

QLabel* MakeLabel(QWidget* Parent, const QString& Text, QPoint Pos, const QFont& Font) {
  auto* Label = new QLabel(Parent);
  Label->setFont(Font);
  QPalette Palette = Label->palette();
  Palette.setColor(QPalette::WindowText, Qt::white);
  Label->setPalette(Palette);
  Label->setAttribute(Qt::WA_TranslucentBackground);
  // Labels take cursor movement for themselves, as the background must not
  // see it through them.
  Label->setMouseTracking(true);
  Label->move(Pos);
  // Sized to the text by the skin, once the panel is to be seen.
  Label->setText(Text);
  return Label;
}

TImage* MakeImage(QWidget* Parent, QPoint Pos, const TPicture& Picture) {
  auto* Image = new TImage(Parent);
  Image->move(Pos);
  Image->SetPicture(Picture);
  return Image;
}

}  // namespace

void TForm_murelMain::CreateComponents() {
  setWindowTitle(QStringLiteral("Murel"));
  setFont(DesignFont("ＭＳ Ｐゴシック", 12));
  setMouseTracking(true);
  const char* Proportional = "ＭＳ Ｐゴシック";

  Image_BG = MakeImage(this, {0, 0}, TPicture(BuiltinBackgroundSize, BuiltinBackground));
  Image_Min = MakeImage(this, {58, 36}, TPicture(BuiltinMeterEndSize, BuiltinMeterMin));
  Image_Max = MakeImage(this, {232, 36}, TPicture(BuiltinMeterEndSize, BuiltinMeterMax));
  Label_Mute = MakeLabel(this, QStringLiteral("Mute Off"), {200, 10}, DesignFont(Proportional, 12));
  Image_VolMeter = MakeImage(this, {72, 36}, TPicture(BuiltinMeterSize, BuiltinMeter));
  Image_VolBar = MakeImage(this, {148, 36}, TPicture(BuiltinBarSize, BuiltinBar));
  Label_Vol = MakeLabel(this, QStringLiteral("Volume"), {12, 8}, DesignFont(Proportional, 13));
  Label_VolVal =
      MakeLabel(this, QStringLiteral("000"), {56, 8}, DesignFont("ＭＳ ゴシック", 13, true));

  CheckBox_Mute = new QCheckBox(this);
  CheckBox_Mute->setGeometry(182, 9, 13, 13);
  CheckBox_Mute->setFocusPolicy(Qt::NoFocus);
  CheckBox_Mute->setMouseTracking(true);
  CheckBox_Mute->installEventFilter(this);

  Button_Exit = new QPushButton(QStringLiteral("×"), this);
  Button_Exit->setGeometry(8, 56, 13, 13);
  Button_Exit->setFocusPolicy(Qt::NoFocus);
  Button_Exit->setFont(DesignFont(Proportional, 12));
  Button_Exit->setContentsMargins(0, 0, 0, 0);
  // Its style sheet (no padding, so that "×" fits) waits for the panel's
  // first showing: the style sheet engine costs half a megabyte.

  Image_BG->OnMouseMove = [this] {
    Wake();
    Image_BGMouseMove();
  };
  Image_Min->OnMouseMove = [this] {
    Wake();
    Image_MinMouseMove();
  };
  Image_Max->OnMouseMove = [this] {
    Wake();
    Image_MaxMouseMove();
  };
  connect(CheckBox_Mute, &QCheckBox::toggled, this,
          [this] { RunHandler([this] { CheckBox_MuteClick(); }); });
  connect(Button_Exit, &QPushButton::clicked, this, [this] { Button_ExitClick(); });

  Timer1 = new TTimer(this, 10, false);
  Timer_Hide = new TTimer(this, 10, false);
  Timer1->OnTimer = [this] { Timer1Timer(); };
  Timer_Wake = new TTimer(this, 250, false);
  Timer_Wake->OnTimer = [this] { Timer_WakeTimer(); };
  Timer_Release = new TTimer(this, 2000, false);
  Timer_Release->OnTimer = [this] { Timer_ReleaseTimer(); };

  PopupMenu1 = new QMenu(this);
  PopUp_AlwaysShow = PopupMenu1->addAction(tr("常に表示(&V)"));
  PopUp_AlwaysShow->setCheckable(true);
  // A group of one gives the radio-style check mark; optional, so it can be
  // cleared again.
  auto* RadioStyle = new QActionGroup(PopupMenu1);
  RadioStyle->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  RadioStyle->addAction(PopUp_AlwaysShow);
  Popup_Setting = PopupMenu1->addAction(tr("設定(&S)"));
  PopupMenu1->addSeparator();
  Exit1 = PopupMenu1->addAction(tr("Exit"));
  connect(PopUp_AlwaysShow, &QAction::triggered, this, [this] {
    // Qt has already flipped the mark; the handler flips it itself.
    PopUp_AlwaysShow->setChecked(!PopUp_AlwaysShow->isChecked());
    RunHandler([this] { PopUp_AlwaysShowClick(); });
  });
  connect(PopUp_AlwaysShow, &QAction::toggled, this, [this] { Wake(); });
  connect(Popup_Setting, &QAction::triggered, this, [this] { Popup_SettingClick(); });
  connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
  connect(PopupMenu1, &QMenu::aboutToHide, this, [this] { PopupClosed(); });

  TaskTrayMini1 = new TTaskTrayMini(this);
  TaskTrayMini1->SetPopupMenuR(PopupMenu1);
  TaskTrayMini1->EnableMouseUp = TaskTrayMini1->EnableMouseDown = true;
  TaskTrayMini1->EnableMMouseUp = TaskTrayMini1->EnableMMouseDown = true;
  TaskTrayMini1->OnMouseUp = [this](TTaskTrayMini*, TMouseButton Button, TShiftState, int X,
                                    int Y) { TaskTrayMini1MouseUp(Button, X, Y); };
  TaskTrayMini1->OnMMouseUp = [this](TTaskTrayMini*, TMouseButton, TShiftState, int, int) {
    Wake();
    RunHandler([this] { TaskTrayMini1MMouseUp(); });
  };
  // The wheel over the icon steps the volume as the panel's wheel does.
  TaskTrayMini1->OnMouseWheelUp = [this](TTaskTrayMini*) {
    Wake();
    RunHandler([this] { FormMouseWheelUp(); });
  };
  TaskTrayMini1->OnMouseWheelDown = [this](TTaskTrayMini*) {
    Wake();
    RunHandler([this] { FormMouseWheelDown(); });
  };
}
