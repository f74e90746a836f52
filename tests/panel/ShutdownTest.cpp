// The end of the program. Exit with a configuration file that cannot be
// written opens an error box, whose modal loop runs whatever arrives: raw
// input, a warp, a mixer notification, a wake, a due timer. All of it must
// find the panel closed, with nothing left to tick, and the forms must then
// go in the order indicator, dialog, panel without touching a freed one
// (the sanitizer build is the judge of that).
#include "common/PanelFixture.h"
#include "dialog/Unit_Setting.h"
#include "indicator/Unit_VolumeView.h"
#include "program/ProgramForms.h"

#include <QLabel>

namespace {

class Shutdown : public PanelFixture {
 protected:
  // Fires every running timer once per round, the clock 100 ms further
  // each time, as an event loop left alone would; returns those that ran.
  QStringList RunTimers(TForm_murelMain& P, int Rounds) {
    const std::pair<const char*, TTimer*> Timers[] = {
        {"Timer1", P.Timer1},
        {"Timer_Hide", P.Timer_Hide},
        {"Timer_Show", P.Dock().Timer_Show},
        {"Timer_Wake", P.Timer_Wake},
        {"Timer_Recover", P.Recovery().Timer_Recover}};
    QStringList Ran;
    for (int Round = 0; Round < Rounds; ++Round) {
      QCoreApplication::processEvents();
      Desk.Advance(100);
      for (const auto& [Name, Timer] : Timers) {
        if (!Timer->Enabled()) continue;
        if (!Ran.contains(Name)) Ran << Name;
        Timer->Fire();
      }
    }
    return Ran;
  }
};

TEST_F(Shutdown, InputWhileTheExitBoxIsOpenFindsEverythingStopped) {
  struct TCase {
    const char* Name;
    bool Device;
    QPoint Cursor;
    bool Asleep;  // else the open delay runs
  } const Cases[] = {
      {"tick asleep", true, {800, 500}, true},
      {"looking for a sound device", false, {800, 500}, true},
      {"opening in the corner", true, {0, 0}, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetProgramPath(Dir.path() + QStringLiteral("/murel"));
    WriteIni("ShowCount=1000");
    Driver.Devices.clear();
    if (C.Device) Driver.AddUsualDevice(ValueOf(30), ValueOf(30));
    Create();
    auto Forms = std::make_unique<TProgramForms>(std::move(Panel));
    TForm_murelMain& P = Forms->Panel();
    P.Popup_SettingClick();
    QStringList Gone;
    const std::pair<const char*, QObject*> Forms3[] = {
        {"panel", &P}, {"dialog", P.Form_Setting}, {"indicator", P.VolumeView}};
    for (const auto& [Name, Form] : Forms3)
      QObject::connect(Form, &QObject::destroyed, [&Gone, Name = Name] { Gone << Name; });
    Desk.SetCursor(800, 500);
    RunTimers(P, 1);
    Desk.SetCursor(C.Cursor);
    RunTimers(P, 3);
    ASSERT_EQ(P.Asleep(), C.Asleep);
    ASSERT_EQ(P.Dock().Timer_Show->Enabled(), !C.Asleep);
    // Nobody, root included, may create files in /proc.
    SetProgramPath(QStringLiteral("/proc/murel"));

    int Boxes = 0;
    QStringList Ran;
    SetErrorBoxHandler([&](const QString&) {
      ++Boxes;
      Desk.SetCursor(5, 5);
      Desk.Warp(QPoint(600, 400));
      if (C.Device)
        Driver.OutsideChange(Driver.Devices[0], Driver.Devices[0].Volume(),
                             {ValueOf(80), ValueOf(80)});
      P.Wake();
      Ran = RunTimers(P, 3);
    });
    P.Exit1Click();
    for (int Pass = 0; Pass < 3; ++Pass) QCoreApplication::processEvents();
    EXPECT_TRUE(P.Closed());
    EXPECT_EQ(Boxes, 1);
    EXPECT_TRUE(Ran.isEmpty()) << Ran.join(' ').toStdString();
    EXPECT_EQ(P.Label_VolVal->text(), C.Device ? "30" : "-1");

    Forms.reset();
    EXPECT_EQ(Gone, QStringList({"indicator", "dialog", "panel"}));
    EXPECT_EQ(Boxes, 1);
    EXPECT_TRUE(Ran.isEmpty()) << Ran.join(' ').toStdString();
    SetErrorBoxHandler([this](const QString& Text) { Errors << Text; });
  }
}

}  // namespace
