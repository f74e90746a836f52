/*
 * Tests the settings dialog on a real panel: what the controls show when it opens, what a change
 * stores in the panel's settings at once, and what OK writes to the ini file. Tests that need
 * stored settings write the file before CreateBoth, which builds the panel and then the dialog on
 * it. ShowDialog opens the dialog by the panel's menu handler, and the checks read
 * Panel->Settings, the controls or the file's bytes.
 */
#include "DialogFixture.h"
#include "settings/IniTestFiles.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

using SettingDialog = DialogFixture;

// The second ShowDialog finds the dialog already open and must change nothing. Equal minimum and
// maximum sizes are what keep the user from resizing it. On the 1920 × 1080 screen its corner
// comes to (821, 294).
TEST_F(SettingDialog, IsOneFixedToolWindowCentredOnTheScreen) {
  CreateBoth();
  ShowDialog();
  ShowDialog();
  EXPECT_TRUE(Dialog->isVisible());
  EXPECT_EQ(Dialog->windowTitle(), "設定");
  EXPECT_TRUE(Dialog->windowFlags().testFlag(Qt::Tool));
  EXPECT_EQ(Dialog->size(), QSize(278, 492));
  EXPECT_EQ(Dialog->minimumSize(), Dialog->maximumSize());
  EXPECT_EQ(Dialog->pos(), QPoint((1920 - 278) / 2, (1080 - 492) / 2));
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(SettingDialog, IsMadeWhenTheMenuFirstAsksForItAndOnlyThen) {
  Create();
  int Made = 0;
  // The panel calls this when it needs a dialog, and the counter tells how often. The fixture
  // keeps ownership; the panel gets only the raw pointer.
  Panel->CreateFormSetting = [this, &Made] {
    ++Made;
    Dialog = std::make_unique<TForm_Setting>(SettingPanelOf(*Panel));
    return Dialog.get();
  };
  EXPECT_EQ(Made, 0);
  ShowDialog();
  ShowDialog();
  EXPECT_EQ(Made, 1);
  EXPECT_TRUE(Dialog->isVisible());
}

TEST_F(SettingDialog, EveryChangeWakesTheSleepingPanel) {
  CreateBoth();
  ShowDialog();
  // The cursor rests at one spot for three ticks, 30 ms of fake time, until the panel sleeps. This
  // is repeated for the second box, so that each toggle has to wake the panel by itself.
  for (QCheckBox* Box : {Dialog->CheckBox_HideMode, Dialog->CheckBox_UseShift}) {
    Desk.SetCursor(800, 500);
    Tick(3);
    ASSERT_TRUE(Panel->Asleep());
    Box->toggle();
    EXPECT_FALSE(Panel->Asleep()) << Box->text().toStdString();
  }
}

// Each value as the file holds it, what the control shows after the first
// showing, and what the handler (or its absence) leaves in the record.
TEST_F(SettingDialog, FirstShowingSetsTheDelaySlidersThroughTheirHandlers) {
  // The slider counts in steps of 100 ms and ends at 10. So 1500 is cut to position 10 and its
  // handler stores 1000, while 250 becomes position 2 and is stored as 200. With 50 the position
  // is 0, where the slider already stands: no change is signalled, no handler runs, and 50 stays
  // in the record.
  const struct {
    uint32_t Stored;
    int Position;
    uint32_t After;
    const char* Label;
  } Cases[] = {
      {300, 3, 300, "[0.3秒]"}, {1500, 10, 1000, "[1.0秒]"},        {250, 2, 200, "[0.2秒]"},
      {50, 0, 50, "[0.0秒]"},   {4294967295u, 10, 1000, "[1.0秒]"},
  };
  for (const auto& C : Cases) {
    // The file holds signed numbers, so the cast writes 4294967295 as -1. Read back as unsigned it
    // is a huge delay, hence position 10.
    WriteIni(QStringLiteral("ShowCount=%1\nHideCount=%1").arg(static_cast<int32_t>(C.Stored)));
    CreateBoth();
    ShowDialog();
    const QString Label = QString::fromUtf8(C.Label);
    EXPECT_EQ(Dialog->TrackBar_ShowTime->value(), C.Position) << C.Stored;
    EXPECT_EQ(Panel->Settings.ShowCount, C.After) << C.Stored;
    EXPECT_EQ(Dialog->Label_ViewTime->text(), Label) << C.Stored;
    EXPECT_EQ(Dialog->TrackBar_HideTime->value(), C.Position) << C.Stored;
    EXPECT_EQ(Panel->Settings.HideCount, C.After) << C.Stored;
    EXPECT_EQ(Dialog->Label_HideTime->text(), Label) << C.Stored;
    // The dialog goes first because it was built on a link to the panel; the fixtures' destructors
    // keep the same order.
    Dialog.reset();
    Panel.reset();
    QFile::remove(IniPath());
  }
}

// A distance of 45 is cut to the slider's end, 30, and stored as 30. A distance of 0 lies below
// the slider's lowest position, yet 0 stays in the record and on the label. Direction 7 selects
// item 3 and is stored as 3, but -4 selects no item (index -1) and stays as it was.
TEST_F(SettingDialog, FirstShowingClampsDistanceAndDirection) {
  const struct {
    const char* Keys;
    int Slider;
    int32_t Distance;
    const char* Label;
    int Item;
    int32_t Direction;
  } Cases[] = {
      {"VolumeDistance=45\nMouseDirection=7", 30, 30, "30", 3, 3},
      {"VolumeDistance=0\nMouseDirection=2", 1, 0, "0", 2, 2},  // the slider stands at 1 already
      {"VolumeDistance=12\nMouseDirection=-4", 12, 12, "12", -1, -4},
  };
  for (const auto& C : Cases) {
    WriteIni(QString::fromUtf8(C.Keys));
    CreateBoth();
    ShowDialog();
    EXPECT_EQ(Dialog->TrackBar_VolumeDistance->value(), C.Slider) << C.Keys;
    EXPECT_EQ(Panel->Settings.VolumeDistance, C.Distance) << C.Keys;
    EXPECT_EQ(Dialog->Label_VolumeDistance->text(), C.Label) << C.Keys;
    EXPECT_EQ(Dialog->RadioGroup_MouseDirection->ItemIndex(), C.Item) << C.Keys;
    EXPECT_EQ(Panel->Settings.MouseDirection, C.Direction) << C.Keys;
    Dialog.reset();
    Panel.reset();
  }
}

TEST_F(SettingDialog, EveryControlStoresItsFieldTheMomentItChanges) {
  CreateBoth();
  ShowDialog();
  // A reference to the panel's live record: the checks below see what the handlers stored without
  // OK being pressed.
  TSettings& S = Panel->Settings;
  Dialog->TrackBar_ShowTime->setValue(7);
  Dialog->TrackBar_HideTime->setValue(4);
  Dialog->TrackBar_VolumeDistance->setValue(25);
  Dialog->CheckBox_OnCtrl->setChecked(true);
  Dialog->CheckBox_HideMode->setChecked(true);
  Dialog->CheckBox_UseShift->setChecked(true);
  Dialog->CheckBox_UseAlt->setChecked(true);
  // These three boxes start ticked, so they are cleared here. Setting a box to the state it
  // already has emits no signal, and its handler would not run.
  Dialog->CheckBox_ShowValue->setChecked(false);
  Dialog->CheckBox_UseHotKey->setChecked(false);
  Dialog->CheckBox_UseHotKeyMute->setChecked(false);
  Dialog->RadioGroup_MouseDirection->Item(1)->click();
  EXPECT_EQ(S.ShowCount, 700u);
  EXPECT_EQ(Dialog->Label_ViewTime->text(), "[0.7秒]");
  EXPECT_EQ(S.HideCount, 400u);
  EXPECT_EQ(S.VolumeDistance, 25);
  EXPECT_EQ(Dialog->Label_VolumeDistance->text(), "25");
  EXPECT_TRUE(S.OnCtrl && S.HideMode && S.UseShift && S.UseAlt);
  EXPECT_FALSE(S.ShowValue || S.UseHotKey || S.UseHotKeyMute);
  EXPECT_EQ(S.MouseDirection, 1);
}

TEST_F(SettingDialog, HiddenModeGreysItsTenControls) {
  CreateBoth();
  ShowDialog();
  // Hidden mode is off by default, so these start grey. One click on its box must enable them all
  // while the dialog stays open.
  const QList<QWidget*> HiddenModeControls = {
      Dialog->CheckBox_ShowValue,        Dialog->CheckBox_UseShift,
      Dialog->CheckBox_UseAlt,           Dialog->Label3,
      Dialog->Label_VolumeDistance,      Dialog->Label4,
      Dialog->RadioGroup_MouseDirection, Dialog->TrackBar_VolumeDistance,
      Dialog->CheckBox_UseHotKey,        Dialog->CheckBox_UseHotKeyMute};
  const QList<QWidget*> AlwaysEnabled = {
      Dialog->GroupBox1,         Dialog->GroupBox2, Dialog->GroupBox3, Dialog->CheckBox_HideMode,
      Dialog->TrackBar_ShowTime, Dialog->Button1,   Dialog->Button_OK};
  for (QWidget* W : HiddenModeControls)
    EXPECT_FALSE(W->isEnabled()) << W->objectName().toStdString();
  for (QWidget* W : AlwaysEnabled) EXPECT_TRUE(W->isEnabled()) << W->objectName().toStdString();
  Dialog->CheckBox_HideMode->click();
  EXPECT_TRUE(Panel->Settings.HideMode);
  for (QWidget* W : HiddenModeControls)
    EXPECT_TRUE(W->isEnabled()) << W->objectName().toStdString();
}

TEST_F(SettingDialog, FormShowRunsEachTimeTheDialogBecomesVisible) {
  CreateBoth();
  ShowDialog();
  // Changed behind the dialog's back, to tell whether the controls are loaded again. An open
  // dialog keeps showing 0; after closing and reopening, 500 shows as position 5.
  Panel->Settings.ShowCount = 500;
  ShowDialog();  // already open: only brought to the front
  EXPECT_EQ(Dialog->TrackBar_ShowTime->value(), 0);
  Dialog->close();  // the title-bar button hides it and keeps every change
  EXPECT_EQ(Panel->Settings.ShowCount, 500u);
  ShowDialog();
  EXPECT_EQ(Dialog->TrackBar_ShowTime->value(), 5);
}

TEST_F(SettingDialog, OKWritesItsTwelveKeysInOrderAndHides) {
  // Keys already in the file keep their places and the others are appended after them. UseSkin
  // therefore stays third, with its 2 replaced by 0, and ShowCount follows as the first new key.
  WriteIni("WindowPos=0\nSkinDir=/kept/\nUseSkin=2");
  CreateBoth();
  ShowDialog();
  Dialog->TrackBar_ShowTime->setValue(3);
  Dialog->TrackBar_HideTime->setValue(10);
  Dialog->CheckBox_UseAlt->setChecked(true);
  Dialog->CheckBox_UseSkin->setChecked(false);
  Dialog->Button_OK->click();
  EXPECT_FALSE(Dialog->isVisible());
  EXPECT_EQ(IniBytes(),
            "[Setting]\n"
            "WindowPos=0\n"
            "SkinDir=/kept/\n"
            "UseSkin=0\n"
            "ShowCount=300\n"
            "HideCount=1000\n"
            "OnCtrl=0\n"
            "UseAlt=1\n"
            "UseShift=0\n"
            "MouseDirection=0\n"
            "VolumeDistance=10\n"
            "ShowValue=1\n"
            "UseHotKey=1\n"
            "UseHotKeyMute=1\n");
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(SettingDialog, RefusedOKShowsTheMessageAndStaysOpen) {
  CreateBoth();
  // A folder of that name makes the write fail whatever rights the user has, even for root, where
  // a read-only file would not.
  ASSERT_TRUE(QDir(Dir.path()).mkdir("murel.ini"));  // the name is taken by a folder
  ShowDialog();
  Dialog->Button_OK->click();
  EXPECT_TRUE(Dialog->isVisible());
  EXPECT_EQ(Errors, QStringList{IniPath() + " に書き込めません."});
}

// The configuration on a full disk: OK and the orderly end each say so in
// the box, the dialog stays open, and the file keeps every byte it had.
TEST_F(SettingDialog, OnAFullDiskOKAndTheEndLeaveTheFileWholeAndSaySo) {
  TSmallFileSystem Disk;
  if (!Disk.Mounted())
    GTEST_SKIP() << "a tmpfs cannot be mounted here (" << Disk.Why.toStdString()
                 << "); the full disk is not tested";
  // Moves the configuration to the small disk, and must come before the panel is created.
  // IniPath() still names the temporary folder, so Path is used from here on.
  SetProgramPath(Disk.Path + QStringLiteral("/murel"));
  const QString Path = Disk.Path + QStringLiteral("/murel.ini");
  const QByteArray Old = "[Setting]\nShowCount=300\nAlwaysShow=1\nLeft=40\nTop=50\n";
  WriteBytes(Path, Old);
  CreateBoth();
  // Filled only after the old file is written and the panel has started, so that the saves below
  // are what meets the full disk.
  Disk.Fill();
  ShowDialog();
  Dialog->TrackBar_ShowTime->setValue(7);
  Dialog->Button_OK->click();
  EXPECT_TRUE(Dialog->isVisible());
  // The orderly end saves too, and adds the second of the two equal messages.
  Panel->Close();
  const QString Said = Path + QStringLiteral(" に書き込めません.");
  EXPECT_EQ(Errors, (QStringList{Said, Said}));
  EXPECT_EQ(ReadBytes(Path), Old);
  // Besides the filler only the ini file is there: a failed save leaves no temporary file behind.
  EXPECT_EQ(QDir(Disk.Path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"filler", "murel.ini"}));
}

TEST_F(SettingDialog, ClearingAlwaysShowClosesThePanelAtTheHideTimer) {
  WriteIni("AlwaysShow=1\nLeft=400\nTop=300\nHideCount=300");
  CreateBoth();
  // Well outside the panel, whose left edge is at 400 and which is 256 wide.
  Desk.SetCursor(900, 600);
  Tick();
  ASSERT_TRUE(Mapped());
  ShowDialog();
  EXPECT_TRUE(Dialog->CheckBox_AlwaysShow->isChecked());
  EXPECT_FALSE(Panel->Timer_Hide->Enabled());
  Dialog->CheckBox_AlwaysShow->click();
  EXPECT_FALSE(Panel->PopUp_AlwaysShow->isChecked());
  EXPECT_TRUE(Panel->Timer_Hide->Enabled());
  EXPECT_TRUE(Mapped());  // nothing about the panel itself is done here
  // One tick, 10 ms, is enough to hide the panel, although HideCount is 300. Its position then
  // goes from the stored (400, 300) back to (0, 0).
  Tick();
  EXPECT_FALSE(Mapped());
  EXPECT_EQ(QPoint(Panel->Left(), Panel->Top()), QPoint(0, 0));
}

TEST_F(SettingDialog, TabWalksTheFocusOrder) {
  // Tab skips disabled widgets, so hidden mode must be on for its controls to be visited.
  // Direction 2 makes the third item the group's one stop.
  WriteIni("HideMode=1\nMouseDirection=2");
  CreateBoth();
  ShowDialog();
  Dialog->TrackBar_ShowTime->setFocus();
  QStringList Walk;
  // Sixteen stops and one more step, which shows that the walk returns to where it began.
  for (int I = 0; I < 17; ++I) {
    QWidget* Focus = QApplication::focusWidget();
    ASSERT_NE(Focus, nullptr);
    // A radio group is one stop, on its selected item.
    if (auto* Radio = qobject_cast<QRadioButton*>(Focus))
      Walk << Radio->parent()->objectName() + "/" + Radio->text();
    else
      Walk << Focus->objectName();
    QKeyEvent Tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(Focus, &Tab);
  }
  const QStringList Expected = {"TrackBar_ShowTime",
                                "TrackBar_HideTime",
                                "RadioGroup_WindowPos/左上",
                                "CheckBox_OnCtrl",
                                "CheckBox_UseSkin",
                                "Button1",
                                "CheckBox_AlwaysShow",
                                "Button_OK",
                                "CheckBox_UseShift",
                                "CheckBox_UseAlt",
                                "TrackBar_VolumeDistance",
                                "CheckBox_ShowValue",
                                "CheckBox_UseHotKey",
                                "CheckBox_UseHotKeyMute",
                                "RadioGroup_MouseDirection/上移動 : 音量小　下移動 : 音量大",
                                "CheckBox_HideMode",
                                "TrackBar_ShowTime"};
  EXPECT_EQ(Walk, Expected);

  // Going backwards must also enter the group at its selected item, not at the item nearest in the
  // order.
  Dialog->CheckBox_HideMode->setFocus();
  QKeyEvent Backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
  QApplication::sendEvent(Dialog->CheckBox_HideMode, &Backtab);
  EXPECT_EQ(QApplication::focusWidget(), Dialog->RadioGroup_MouseDirection->Item(2));
}

// Every text of the dialog is drawn by the face that "ＭＳ Ｐゴシック"
// resolves to: none of its characters falls back to a missing glyph, and no
// check box or radio item cuts its text.
TEST_F(SettingDialog, JapaneseTextsHaveTheirGlyphsAndAreNotCut) {
  CreateBoth();
  ShowDialog();
  // Failures are collected and checked at the end, so that one run names all the texts concerned.
  QStringList Missing, Cut;
  const auto Check = [&](QWidget* W, const QString& Text) {
    const QFontMetrics Metrics(W->font());
    // Goes by whole code points, so that a character stored as a surrogate pair is looked up as
    // one.
    for (char32_t C : Text.toUcs4())
      if (!Metrics.inFontUcs4(C)) Missing << W->objectName() + ": " + QString::fromUcs4(&C, 1);
  };
  for (QWidget* W : Dialog->findChildren<QWidget*>()) {
    if (auto* L = qobject_cast<QLabel*>(W)) Check(W, L->text());
    if (auto* B = qobject_cast<QAbstractButton*>(W)) {
      Check(W, B->text());
      // The size hint has room for the indicator and the full text, so a narrower box would cut
      // it. Push buttons are left out of this check.
      if (!qobject_cast<QPushButton*>(W) && B->width() < B->sizeHint().width()) Cut << B->text();
    }
    if (auto* G = qobject_cast<QGroupBox*>(W)) Check(W, G->title());
  }
  EXPECT_TRUE(Missing.isEmpty()) << Missing.join(", ").toStdString();
  EXPECT_TRUE(Cut.isEmpty()) << Cut.join(", ").toStdString();
  // QFontInfo tells the font really in use, where QFont would only repeat the size asked for.
  EXPECT_EQ(QFontInfo(Dialog->font()).pixelSize(), 12);
}

}  // namespace
