// The configuration file on arbitrary content, taken up by a whole panel:
// made from it, driven through the corner, the meter, the wheel and hidden
// mode on the scripted desktop, and closed the way "Exit" does. The place it
// writes back is one X can show, and the settings it writes back read as
// those the panel ran with.
#include <QWheelEvent>

#include "FuzzPanel.h"
#include "indicator/Unit_VolumeView.h"
#include "settings/Settings.h"

#include <memory>

namespace {

// Error boxes are expected (a skin folder that is not there) and would wait
// for a click: they are dropped.
TFakePlatform& Desk() {
  static TFakePlatform* The = [] {
    StartPanelEnvironment();
    SetErrorBoxHandler([](const QString&) {});
    return new TFakePlatform;
  }();
  return *The;
}

// 10 ms of the clock; every running timer fires. The real intervals do not
// matter here, only that each handler runs in every state the script reaches.
void Tick(TForm_murelMain& Panel, int Count = 1) {
  for (int I = 0; I < Count; ++I) {
    Desk().Advance(10);
    for (TTimer* Timer : {Panel.Timer1, Panel.Timer_Hide, Panel.Dock().Timer_Show, Panel.Timer_Wake,
                          Panel.Recovery().Timer_Recover})
      if (Timer->Enabled()) Timer->Fire();
    QCoreApplication::processEvents();
  }
}

void Wheel(TForm_murelMain& Panel, int Delta) {
  QWheelEvent Event({40, 40}, {40, 40}, {}, {0, Delta}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&Panel, &Event);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFakePlatform& Fake = Desk();
  const QString Path = ConfigFilePath();
  WriteInput(Path, Data, Size);

  TFakeMixerDriver Driver;
  Driver.AddUsualDevice();
  TSettings Ran;
  QPoint Place;
  {
    auto Owner = std::make_unique<TForm_murelMain>(&Driver);
    TForm_murelMain& Panel = *Owner;
    // Made and dropped in the program's order: the indicator goes first.
    auto View = std::make_unique<TVolumeView>(&Panel);
    Panel.SetForms(nullptr, View.get());
    Panel.Show();
    QCoreApplication::processEvents();

    Fake.SetCursor(900, 500);
    Tick(Panel, 5);
    for (const QPoint Corner : {QPoint(0, 0), QPoint(1919, 0)}) {
      Fake.SetCursor(Corner);
      Tick(Panel, 120);
      for (int X = 0; X < 300; X += 25) {
        Fake.SetCursor(Corner.x() ? Corner.x() - X : X, 45);
        Tick(Panel, 2);
      }
      Wheel(Panel, 120);
      Wheel(Panel, -240);
      Fake.SetCursor(900, 500);
      Tick(Panel, 120);
    }
    // Hidden mode with every modifier, an arrow and the mute key.
    for (int Key : {VK_CONTROL, VK_SHIFT, VK_MENU}) Fake.Press(Key);
    for (int Step = 0; Step < 10; ++Step) {
      Fake.SetCursor(900 + 40 * Step, 500 - 30 * Step);
      if (Step == 3) Fake.Press(VK_UP);
      if (Step == 6) Fake.Press(VK_M);
      Tick(Panel, 3);
    }
    Fake.ReleaseAll();
    Tick(Panel, 5);

    Panel.Exit1Click();
    Ran = Panel.Settings;
    Place = {Panel.Left(), Panel.Top()};
    View.reset();
  }  // the panel goes, writing the file
  QCoreApplication::processEvents();

  TSettings Back = DefaultSettings(ProgramDir());
  TPanelState State;
  ReadSettings(Path, Back, State);
  FUZZ_CHECK(QPoint(State.Left, State.Top) == Place);
  FUZZ_CHECK(-32768 <= State.Left && State.Left <= 32767);
  FUZZ_CHECK(-32768 <= State.Top && State.Top <= 32767);
  FUZZ_CHECK(Back.OnCtrl == Ran.OnCtrl && Back.UseSkin == Ran.UseSkin);
  FUZZ_CHECK(Back.HideMode == Ran.HideMode && Back.UseShift == Ran.UseShift);
  FUZZ_CHECK(Back.MouseDirection == Ran.MouseDirection);
  FUZZ_CHECK(Back.VolumeDistance == Ran.VolumeDistance);
  return 0;
}
