/*
 * Drives the panel from creation to destruction against a fake mixer driver and a temporary ini
 * file, checking what each stage leaves behind. Tests of the exit path close the panel, destroy
 * it, and only then read the ini file or the collected errors, so both steps count. The settings
 * dialog test hands the panel to its owning object first, and the title test needs no panel.
 */
#include "common/PanelFixture.h"
#include "dialog/Unit_Setting.h"
#include "program/ProgramForms.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

namespace {

class Lifecycle : public PanelFixture {
 protected:
  // Blank lines are dropped, and a file that can't be opened gives an empty list, so a missing ini
  // fails the comparison.
  QStringList IniLines() {
    QFile File(IniPath());
    if (!File.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(File.readAll()).split('\n', Qt::SkipEmptyParts);
  }
};

TEST_F(Lifecycle, FirstRunWritesTheFourteenKeysAtExitInOrder) {
  Create();
  Panel->Close();
  Panel.reset();
  const QStringList Expected = {"[Setting]",
                                "AlwaysShow=0",
                                "Left=0",
                                "Top=0",
                                "OnCtrl=0",
                                "UseSkin=0",
                                "SkinDir=" + Dir.path() + "/img/",
                                "HideMode=0",
                                "UseAlt=0",
                                "UseShift=0",
                                "MouseDirection=0",
                                "VolumeDistance=10",
                                "ShowValue=1",
                                "UseHotKey=1",
                                "UseHotKeyMute=1"};
  // Comparing whole lists also catches an extra key or a changed order.
  EXPECT_EQ(IniLines(), Expected);
}

TEST_F(Lifecycle, ExitWritesThePanelsPlaceInAlwaysShow) {
  WriteIni("AlwaysShow=1\nLeft=300\nTop=200\nShowCount=700");
  Create();
  Tick();
  Panel->Exit1Click();
  Panel.reset();
  const QStringList Lines = IniLines();
  EXPECT_TRUE(Lines.contains("AlwaysShow=1"));
  EXPECT_TRUE(Lines.contains("Left=300"));
  EXPECT_TRUE(Lines.contains("ShowCount=700"));  // kept, not rewritten
}

TEST_F(Lifecycle, CloseStopsTheTickAndDetachesTheDisplay) {
  Driver.AddUsualDevice(ValueOf(30), ValueOf(30));
  Create();
  EXPECT_EQ(Panel->Label_VolVal->text(), "30");
  Panel->Button_ExitClick();
  EXPECT_FALSE(Panel->Timer1->Enabled());
  Driver.OutsideChange(Driver.Devices[0], Driver.Devices[0].Volume(), {ValueOf(80), ValueOf(80)});
  // Gives a queued notification its chance to arrive; without it the label could still read 30
  // merely because nothing was delivered.
  QCoreApplication::processEvents();
  EXPECT_EQ(Panel->Label_VolVal->text(), "30");
}

// A closed settings dialog is destroyed, so that what it held goes back;
// asked for again, a new one shows the settings as they are.
TEST_F(Lifecycle, AClosedSettingsDialogIsDestroyedAndMadeAnew) {
  Driver.AddUsualDevice(ValueOf(30), ValueOf(30));
  Create();
  // Panel is empty from here on; P stays usable as long as Forms lives.
  TProgramForms Forms(std::move(Panel));
  TForm_murelMain& P = Forms.Panel();
  for (const bool ByOK : {false, true}) {
    SCOPED_TRACE(ByOK ? "OK" : "closed");
    P.Popup_SettingClick();
    // QPointer turns null when the dialog is destroyed, so it can be tested afterwards where a
    // plain pointer would dangle.
    QPointer<TForm_Setting> Dialog = P.Form_Setting;
    ASSERT_TRUE(Dialog && Dialog->isVisible());
    // Set behind the open dialog's back: the second dialog opens at 12, the setting becomes 7, and
    // the third must show 7, so OK must not write the old slider value back.
    P.Settings.VolumeDistance = ByOK ? 7 : 12;
    if (ByOK)
      Dialog->Button_OK->click();
    else
      Dialog->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Dialog);
    EXPECT_EQ(P.Form_Setting, nullptr);
  }
  P.Popup_SettingClick();
  ASSERT_TRUE(P.Form_Setting && P.Form_Setting->isVisible());
  EXPECT_EQ(P.Form_Setting->TrackBar_VolumeDistance->value(), 7);
  // Closed and opened again before the event loop runs: it stays.
  P.Form_Setting->close();
  P.Popup_SettingClick();
  QCoreApplication::processEvents();
  EXPECT_TRUE(P.Form_Setting && P.Form_Setting->isVisible());
}

TEST_F(Lifecycle, WithoutAMixerThePanelStartsAndShowsMinusOne) {
  Create();
  EXPECT_EQ(Panel->Label_VolVal->text(), "-1");
  EXPECT_EQ(Panel->PanelWidth, 256);
  EXPECT_EQ(Panel->PanelHeight, 78);
  EXPECT_FALSE(Panel->isVisible());
  EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(Lifecycle, ARefusedWriteAtExitIsReportedOnceWithThePath) {
  // Nobody, root included, may create files in /proc.
  SetProgramPath(QStringLiteral("/proc/murel"));
  Create();
  Panel->Close();
  Panel.reset();
  // Counted after both Close and destruction, so a second report from either would fail here.
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_EQ(Errors[0], QStringLiteral("/proc/murel.ini に書き込めません."));
}

// The title of error boxes (and of the tray item): the program's name up to
// its first full stop, capitalised.
TEST(ApplicationTitle, IsTheProgramsNameCapitalised) {
  // The second and third names show that letters after the first are lowered: "mUrEl.v2.exe" is
  // cut to "mUrEl", then becomes "Murel".
  const char* Cases[][2] = {
      {"/opt/murel/murel", "Murel"}, {"/x/MUREL.bin", "Murel"}, {"/x/mUrEl.v2.exe", "Murel"}};
  for (const auto& Case : Cases) {
    SetProgramPath(QString::fromUtf8(Case[0]));
    EXPECT_EQ(ApplicationTitle(), QString::fromUtf8(Case[1])) << Case[0];
  }
  // The path outlives the test, so it is cleared for whichever runs next.
  SetProgramPath({});
}

}  // namespace
