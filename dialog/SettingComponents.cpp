// The dialog's controls with their design-time places, captions, ranges and
// states, and the wiring of their change events to the handlers.
#include "browser/plFileDialog.h"
#include "dialog/RadioGroup.h"
#include "dialog/SettingPanel.h"
#include "dialog/Unit_Setting.h"
#include "forms/ErrorBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

// Returns the control with its own type, so that creating, naming and storing it fit in one
// expression.
template <class T>
T* Named(T* Control, const char* Name) {
  Control->setObjectName(QString::fromLatin1(Name));
  return Control;
}

// No layout sizes these labels, so adjustSize fits each to its text. It measures with the font
// inherited from Parent, which therefore has to be set beforehand.
QLabel* MakeLabel(QWidget* Parent, const QString& Text, int X, int Y) {
  auto* Label = new QLabel(Text, Parent);
  Label->move(X, Y);
  Label->adjustSize();
  return Label;
}

QCheckBox* MakeCheckBox(QWidget* Parent, const QString& Text, QRect Place) {
  auto* Box = new QCheckBox(Text, Parent);
  Box->setGeometry(Place);
  return Box;
}

// The caller gets the bar with its value at Min, so no handler can have seen these first changes.
QSlider* MakeTrackBar(QWidget* Parent, QRect Place, int Min, int Max) {
  auto* Bar = new QSlider(Qt::Horizontal, Parent);
  Bar->setGeometry(Place);
  Bar->setRange(Min, Max);
  Bar->setValue(Min);
  Bar->setTickPosition(QSlider::TicksBelow);
  Bar->setTickInterval(1);
  Bar->setSingleStep(1);
  Bar->setPageStep(2);
  return Bar;
}

QGroupBox* MakeGroupBox(QWidget* Parent, const QString& Caption, QRect Place) {
  auto* Box = new QGroupBox(Caption, Parent);
  Box->setGeometry(Place);
  return Box;
}

// Only ever widens: a control of 93 needing 110 becomes 110, one needing 80 stays at 93.
void FitWidth(QWidget* Control, int Needed) {
  if (Needed > Control->width()) Control->resize(Needed, Control->height());
}

// Pixels at a group box's right edge that a text keeps clear of: its frame
// and a little air.
constexpr int FrameRoom = 4;

// The width Control needs for its text in its current font.
int NeededWidth(const QWidget* Control) {
  if (const auto* Group = qobject_cast<const TRadioGroup*>(Control))
    return Group->minimumSizeHint().width();
  return Control->sizeHint().width();
}

// Widens Control to its text, keeping its place and height; inside a group
// box only as far as the frame, and a text wider than that narrows its face
// until it fits.
void FitText(QWidget* Control) {
  const auto* Box = qobject_cast<const QGroupBox*>(Control->parentWidget());
  const int Room = Box ? Box->width() - FrameRoom - Control->x() : INT_MAX;
  QFont Font = Control->font();
  bool Narrowed = false;
  for (int Stretch = 99; NeededWidth(Control) > Room && Stretch >= 50; --Stretch) {
    Font.setStretch(Stretch);
    Control->setFont(Font);
    Narrowed = true;
  }
  const int Needed = NeededWidth(Control);
  Control->resize(Narrowed ? Needed : std::max(Needed, Control->width()), Control->height());
}

}  // namespace

void TForm_Setting::CreateComponents() {
  setWindowTitle(tr("設定"));
  QFont Font(QStringLiteral("ＭＳ Ｐゴシック"));
  Font.setPixelSize(12);
  setFont(Font);
  setFixedSize(278, 492);

  GroupBox1 = Named(MakeGroupBox(this, tr("通常モード"), {8, 8, 261, 201}), "GroupBox1");
  Label1 = Named(MakeLabel(GroupBox1, tr("表示するまでの時間"), 16, 24), "Label1");
  Label_ViewTime = Named(MakeLabel(GroupBox1, tr("[0.0秒]"), 128, 24), "Label_ViewTime");
  TrackBar_ShowTime = Named(MakeTrackBar(GroupBox1, {12, 40, 150, 33}, 0, 10), "TrackBar_ShowTime");
  Label2 = Named(MakeLabel(GroupBox1, tr("非表示までの時間"), 16, 80), "Label2");
  Label_HideTime = Named(MakeLabel(GroupBox1, tr("[0.0秒]"), 128, 80), "Label_HideTime");
  TrackBar_HideTime = Named(MakeTrackBar(GroupBox1, {12, 96, 150, 33}, 0, 10), "TrackBar_HideTime");
  RadioGroup_WindowPos = Named(new TRadioGroup(tr("表示位置"), {tr("左上"), tr("右上")}, GroupBox1),
                               "RadioGroup_WindowPos");
  RadioGroup_WindowPos->setGeometry(180, 40, 69, 69);
  RadioGroup_WindowPos->SetItemIndex(0);
  CheckBox_OnCtrl =
      Named(MakeCheckBox(GroupBox1, tr("Ctrlキーが押されている時だけ操作する"), {12, 136, 221, 17}),
            "CheckBox_OnCtrl");
  CheckBox_UseSkin = Named(MakeCheckBox(GroupBox1, tr("他のスキンを使用する"), {12, 156, 133, 17}),
                           "CheckBox_UseSkin");
  Button1 = Named(new QPushButton(tr("参照"), GroupBox1), "Button1");
  Button1->setGeometry(152, 154, 45, 21);
  CheckBox_AlwaysShow =
      Named(MakeCheckBox(GroupBox1, tr("常に表示する"), {12, 176, 93, 17}), "CheckBox_AlwaysShow");

  GroupBox2 = Named(MakeGroupBox(this, QStringLiteral("  "), {8, 216, 261, 237}), "GroupBox2");
  // Stands on GroupBox2's top edge as its title, so it must hide the line.
  CheckBox_HideMode =
      Named(MakeCheckBox(this, tr("非表示モード"), {20, 214, 85, 17}), "CheckBox_HideMode");
  CheckBox_HideMode->setAutoFillBackground(true);
  GroupBox3 = Named(MakeGroupBox(GroupBox2, tr("使用するキー"), {12, 24, 85, 85}), "GroupBox3");
  Label3 = Named(MakeLabel(GroupBox3, QStringLiteral("Ctrl"), 12, 20), "Label3");
  CheckBox_UseShift = Named(MakeCheckBox(GroupBox3, QStringLiteral("+ Shift"), {12, 34, 53, 17}),
                            "CheckBox_UseShift");
  CheckBox_UseAlt =
      Named(MakeCheckBox(GroupBox3, QStringLiteral("+ Alt"), {12, 54, 49, 17}), "CheckBox_UseAlt");
  Label4 = Named(MakeLabel(GroupBox2, tr("音量が１変化する距離(Pixel)"), 104, 20), "Label4");
  TrackBar_VolumeDistance =
      Named(MakeTrackBar(GroupBox2, {100, 36, 133, 33}, 1, 30), "TrackBar_VolumeDistance");
  Label_VolumeDistance =
      Named(MakeLabel(GroupBox2, QStringLiteral("00"), 236, 40), "Label_VolumeDistance");
  CheckBox_ShowValue =
      Named(MakeCheckBox(GroupBox2, tr("ボリュームだけ表示する"), {108, 72, 141, 17}),
            "CheckBox_ShowValue");
  CheckBox_UseHotKey = Named(MakeCheckBox(GroupBox2, tr("+ ↑↓キーでも調節可"), {108, 92, 137, 17}),
                             "CheckBox_UseHotKey");
  CheckBox_UseHotKeyMute =
      Named(MakeCheckBox(GroupBox2, tr("+ Mキーでミュート"), {108, 112, 113, 17}),
            "CheckBox_UseHotKeyMute");
  RadioGroup_MouseDirection =
      Named(new TRadioGroup(
                tr("カーソル移動"),
                {tr("左移動 : 音量小　右移動 : 音量大"), tr("左移動 : 音量大　右移動 : 音量小"),
                 tr("上移動 : 音量小　下移動 : 音量大"), tr("上移動 : 音量大　下移動 : 音量小")},
                GroupBox2),
            "RadioGroup_MouseDirection");
  RadioGroup_MouseDirection->setGeometry(12, 132, 209, 93);

  Button_OK = Named(new QPushButton(QStringLiteral("OK"), this), "Button_OK");
  Button_OK->setGeometry(192, 460, 75, 25);

  plBrowseFolder1 = Named(new TplBrowseFolder(this), "plBrowseFolder1");
  plBrowseFolder1->RootSpecialDir = sfNone;
  plBrowseFolder1->InitSpecialDir = sfNone;
  plBrowseFolder1->Options = TplBrowseOptions{bifReturnOnlyFSDirs};
  plBrowseFolder1->SetFormWidth(371);
  plBrowseFolder1->SetFormHeight(311);
  plBrowseFolder1->FormLeft = 0;
  plBrowseFolder1->FormTop = 0;

  // The substituted face and the style's indicators are wider than the ones
  // the places were drawn for: a text that would be cut widens its control
  // to the right instead, or narrows where its group box ends first.
  for (QLabel* Label : findChildren<QLabel*>()) FitText(Label);
  for (QCheckBox* Box : findChildren<QCheckBox*>()) FitText(Box);
  for (TRadioGroup* Group : findChildren<TRadioGroup*>()) FitText(Group);
  // A button's style minimum would widen even "参照": only its text counts.
  for (QPushButton* Button : findChildren<QPushButton*>())
    FitWidth(Button, Button->fontMetrics().horizontalAdvance(Button->text()) + 12);

  // Focus order; a radio group takes the focus on its selected item.
  QList<QWidget*> Order = {TrackBar_ShowTime, TrackBar_HideTime};
  for (int I = 0; I < RadioGroup_WindowPos->Count(); ++I) Order << RadioGroup_WindowPos->Item(I);
  Order << CheckBox_OnCtrl << CheckBox_UseSkin << Button1 << CheckBox_AlwaysShow << Button_OK
        << CheckBox_UseShift << CheckBox_UseAlt << TrackBar_VolumeDistance << CheckBox_ShowValue
        << CheckBox_UseHotKey << CheckBox_UseHotKeyMute;
  for (int I = 0; I < RadioGroup_MouseDirection->Count(); ++I)
    Order << RadioGroup_MouseDirection->Item(I);
  Order << CheckBox_HideMode;
  for (qsizetype I = 1; I < Order.size(); ++I) setTabOrder(Order[I - 1], Order[I]);
}

// Wraps each handler once and attaches it to its control. Signals that fire before this call reach
// no handler; after it, values set from code run the handlers just as the user's changes do.
void TForm_Setting::ConnectHandlers() {
  // Every handler runs like an event: an exception is reported, not fatal.
  // The panel's tick may be asleep; what a handler changes is read there.
  const auto Event = [this](std::function<void()> Body) {
    // Body is copied into the closure, since Event and Handler are locals that are gone when a
    // signal arrives. Panel is read only at that time, so it must be set before the first signal,
    // not before this call.
    return [this, Body] {
      CallHandler(Body);
      // Woken after the body, so that the panel finds the new values.
      Panel->Wake();
    };
  };
  const auto Handler = [this, Event](void (TForm_Setting::*Method)()) {
    return Event([this, Method] { (this->*Method)(); });
  };
  // The wrapped handler takes no arguments; Qt drops the signal's value, and the method has to get
  // it elsewhere, such as from the control.
  connect(TrackBar_ShowTime, &QSlider::valueChanged, this,
          Handler(&TForm_Setting::TrackBar_ShowTimeChange));
  connect(TrackBar_HideTime, &QSlider::valueChanged, this,
          Handler(&TForm_Setting::TrackBar_HideTimeChange));
  connect(TrackBar_VolumeDistance, &QSlider::valueChanged, this,
          Handler(&TForm_Setting::TrackBar_VolumeDistanceChange));
  // OnClick holds a single function, so assigning another later would replace this one, where
  // connect would add to it.
  RadioGroup_WindowPos->OnClick = Handler(&TForm_Setting::RadioGroup_WindowPosClick);
  RadioGroup_MouseDirection->OnClick = Handler(&TForm_Setting::RadioGroup_MouseDirectionClick);
  // toggled fires when the state really changes, also through setChecked; clicked would miss
  // changes made from code.
  connect(CheckBox_OnCtrl, &QCheckBox::toggled, this,
          Handler(&TForm_Setting::CheckBox_OnCtrlClick));
  connect(CheckBox_UseSkin, &QCheckBox::toggled, this,
          Handler(&TForm_Setting::CheckBox_UseSkinClick));
  connect(CheckBox_AlwaysShow, &QCheckBox::toggled, this,
          Handler(&TForm_Setting::CheckBox_AlwaysShowClick));
  connect(CheckBox_HideMode, &QCheckBox::toggled, this, Handler(&TForm_Setting::SetModeClick));
  // One handler serves three boxes, so each closure keeps its own copy of the Box pointer to tell
  // it which one changed.
  for (QCheckBox* Box : {CheckBox_UseShift, CheckBox_UseAlt, CheckBox_ShowValue})
    connect(Box, &QCheckBox::toggled, this, Event([this, Box] { HideModeCheckClick(Box); }));
  connect(CheckBox_UseHotKey, &QCheckBox::toggled, this,
          Handler(&TForm_Setting::CheckBox_UseHotKeyClick));
  connect(CheckBox_UseHotKeyMute, &QCheckBox::toggled, this,
          Handler(&TForm_Setting::CheckBox_UseHotKeyMuteClick));
  // The two push buttons have no state to follow, so they use clicked.
  connect(Button1, &QPushButton::clicked, this, Handler(&TForm_Setting::Button1Click));
  connect(Button_OK, &QPushButton::clicked, this, Handler(&TForm_Setting::Button_OKClick));
}
