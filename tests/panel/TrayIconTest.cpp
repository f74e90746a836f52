// The tray icon as other tray mixers have it: a middle click toggles mute,
// and, where the settings ask for it, the icon shows mute and the level and
// the tip the volume, following every change the mixer reports.
#include "app/BuiltinLook.h"
#include "app/Recovery.h"
#include "common/PanelFixture.h"
#include "settings/Settings.h"
#include "tray/TaskTrayMini.h"

#include <QCheckBox>
#include <QFile>
#include <QSystemTrayIcon>

namespace {

class TrayIcon : public PanelFixture {
 protected:
  void Start(int Percent, const QString& Keys = {}) {
    Driver.AddUsualDevice(ValueOf(Percent), ValueOf(Percent));
    WriteIni(Keys);
    Create();
    Tick();
  }
  void MiddleClick() {
    emit Panel->TaskTrayMini1->TrayIcon()->activated(QSystemTrayIcon::MiddleClick);
    Tick();
  }
  void SetVolumeOutside(int Percent) {
    Driver.OutsideChange(Driver.Devices[0], Driver.Devices[0].Volume(),
                         {ValueOf(Percent), ValueOf(Percent)});
    QCoreApplication::processEvents();
  }
  void SetMuteOutside(bool Muted) {
    Driver.OutsideChange(Driver.Devices[0], Driver.Devices[0].Mute(), {Muted ? 1u : 0u});
    QCoreApplication::processEvents();
  }
  const TTrayIconData& Shown() const { return Panel->TaskTrayMini1->IconData(); }
  static QImage Picture(const QIcon& Icon) { return Icon.pixmap(22, 22).toImage(); }
};

TEST_F(TrayIcon, MiddleClickTogglesMuteAndTheCheckBoxFollows) {
  Start(40);
  MiddleClick();
  EXPECT_TRUE(Panel->Mixer1->GetMasterMute());
  EXPECT_TRUE(Panel->CheckBox_Mute->isChecked());
  MiddleClick();
  EXPECT_FALSE(Panel->Mixer1->GetMasterMute());
  EXPECT_FALSE(Panel->CheckBox_Mute->isChecked());
  EXPECT_EQ(Panel->Mixer1->GetMasterVolume(), 40);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(TrayIcon, MiddleClickWithoutADeviceDoesNothing) {
  WriteIni({});
  Create();
  Tick();
  MiddleClick();
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// By default the icon and tip are today's and are never handed over again.
TEST_F(TrayIcon, WithoutTheOptionsIconAndTipStayAsTheyWere) {
  Start(40);
  const qint64 Icon = Shown().Icon.cacheKey();
  SetVolumeOutside(90);
  SetMuteOutside(true);
  EXPECT_EQ(Shown().Tip, "Murel");
  EXPECT_EQ(Shown().Icon.cacheKey(), Icon);
  EXPECT_EQ(Picture(Shown().Icon), Picture(ProgramIcon()));
}

TEST_F(TrayIcon, TheTipFollowsTheVolumeFromOutside) {
  Start(40, QStringLiteral("TrayTipVolume=1"));
  EXPECT_EQ(Shown().Tip, "Murel 40%");
  SetVolumeOutside(73);
  EXPECT_EQ(Shown().Tip, "Murel 73%");
  // The picture is today's.
  EXPECT_EQ(Picture(Shown().Icon), Picture(ProgramIcon()));
}

TEST_F(TrayIcon, TheIconShowsMuteAndThreeLevels) {
  Start(20, QStringLiteral("TrayIconLevel=1"));
  EXPECT_EQ(Shown().Tip, "Murel");
  const std::pair<int, TVolumeLook> Steps[] = {{20, vlLow}, {50, vlMedium}, {90, vlHigh}};
  for (const auto& [Percent, Look] : Steps) {
    SCOPED_TRACE(Percent);
    SetVolumeOutside(Percent);
    EXPECT_EQ(Picture(Shown().Icon), Picture(VolumeIcon(Look)));
  }
  SetMuteOutside(true);
  EXPECT_EQ(Picture(Shown().Icon), Picture(VolumeIcon(vlMuted)));
  // A change within a level hands nothing new over.
  SetMuteOutside(false);
  const qint64 High = Shown().Icon.cacheKey();
  SetVolumeOutside(95);
  EXPECT_EQ(Shown().Icon.cacheKey(), High);
}

// A lost device shows as before (the program's icon, the tip that says so);
// the one found again brings the volume back into both.
TEST_F(TrayIcon, ALostDeviceShowsAsBeforeAndTheFoundOneBringsTheVolumeBack) {
  Start(40, QStringLiteral("TrayIconLevel=1\nTrayTipVolume=1"));
  EXPECT_EQ(Shown().Tip, "Murel 40%");
  Driver.RemoveDevice(Driver.Devices[0]);
  QCoreApplication::processEvents();
  EXPECT_EQ(Shown().Tip, NoDeviceTrayTip());
  EXPECT_EQ(Picture(Shown().Icon), Picture(ProgramIcon()));
  Driver.Devices[0].Gone = false;
  Driver.ReportFound();
  QCoreApplication::processEvents();
  EXPECT_EQ(Shown().Tip, "Murel 40%");
  EXPECT_EQ(Picture(Shown().Icon), Picture(VolumeIcon(vlMedium)));
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST(VolumeLook, MuteAndThreeLevels) {
  const std::tuple<int, bool, TVolumeLook> Cases[] = {
      {0, false, vlMuted},   {1, false, vlLow},    {33, false, vlLow},   {34, false, vlMedium},
      {66, false, vlMedium}, {67, false, vlHigh},  {100, false, vlHigh}, {150, false, vlHigh},
      {50, true, vlMuted},   {100, true, vlMuted},
  };
  for (const auto& [Volume, Muted, Look] : Cases)
    EXPECT_EQ(VolumeLook(Volume, Muted), Look) << Volume << " " << Muted;
  // Four pictures, each its own.
  for (int A = vlMuted; A <= vlHigh; ++A)
    for (int B = A + 1; B <= vlHigh; ++B)
      EXPECT_NE(VolumeIcon(TVolumeLook(A)).pixmap(22).toImage(),
                VolumeIcon(TVolumeLook(B)).pixmap(22).toImage());
}

// Written back where the file names them or they are on; a file that never
// named them gets no new lines.
TEST(TrayOptions, WrittenOnlyWhereTheFileHasThemOrTheyAreOn) {
  QTemporaryDir Dir;
  const QString Path = Dir.path() + "/murel.ini";
  const auto Write = [&](const QByteArray& Text) {
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Text);
  };
  const auto Read = [&] {
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    return File.readAll();
  };
  struct TCase {
    QByteArray File;
    bool IconLevel, TipVolume;
    const char* Kept;     // expected in the file written
    const char* Missing;  // not expected
  };
  const TCase Cases[] = {
      {"[Setting]\n", false, false, "", "Tray"},
      {"[Setting]\nTrayTipVolume=1\n", false, true, "TrayTipVolume=1\n", "TrayIconLevel"},
      {"[Setting]\nTrayIconLevel=0\n", false, false, "TrayIconLevel=0\n", "TrayTipVolume"},
      {"[Setting]\n", true, false, "TrayIconLevel=1\n", "TrayTipVolume"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.File.toStdString());
    Write(C.File);
    TSettings S = DefaultSettings(Dir.path() + "/");
    TPanelState State;
    ReadSettings(Path, S, State);
    EXPECT_EQ(S.TrayIconLevel, C.IconLevel && C.File.contains("TrayIconLevel"));
    S.TrayIconLevel = C.IconLevel;
    EXPECT_EQ(S.TrayTipVolume, C.TipVolume);
    WriteSettingsAtExit(Path, S, State);
    EXPECT_TRUE(Read().contains(C.Kept)) << Read().toStdString();
    EXPECT_FALSE(Read().contains(C.Missing)) << Read().toStdString();
    WriteSettingsOnOK(Path, S, std::nullopt);
    EXPECT_TRUE(Read().contains(C.Kept)) << Read().toStdString();
  }
}

}  // namespace
