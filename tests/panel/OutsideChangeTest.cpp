// Another program's change of the volume while the tick sleeps: shown at
// once, and the tick, run once for it, sleeps again unless the pointer rests
// where it undoes the change.
#include "common/PanelFixture.h"

#include <QLabel>

namespace {

class OutsideChange : public PanelFixture {
 protected:
  // The panel always shown at 40 %, the tick asleep with the pointer away.
  void Asleep() {
    Driver.AddUsualDevice(ValueOf(40), ValueOf(40));
    WriteIni("AlwaysShow=1");
    Create();
    Desk.SetCursor(800, 500);
    Tick(3);
    ASSERT_TRUE(Panel->Asleep());
  }
  void SetVolumeOutside(int Percent) {
    Driver.OutsideChange(Driver.Devices[0], Driver.Devices[0].Volume(),
                         {ValueOf(Percent), ValueOf(Percent)});
    QCoreApplication::processEvents();
  }
};

TEST_F(OutsideChange, IsShownAndTheTickSleepsOnWithoutAnotherInterval) {
  Asleep();
  for (int Percent : {80, 20}) {
    SetVolumeOutside(Percent);
    EXPECT_EQ(Panel->Label_VolVal->text(), QString::number(Percent));
    EXPECT_TRUE(Panel->Asleep());
    EXPECT_FALSE(Panel->Timer1->Enabled());
  }
  EXPECT_EQ(Panel->Mixer1->GetMasterVolume(), 20);
}

// Without a watch on warps the pointer may have been warped unseen while
// the tick slept: it is asked where it is, and resting on the meter it
// undoes the change at once.
TEST_F(OutsideChange, WithoutAWatchOnWarpsThePointerIsAskedAfresh) {
  Desk.WarpsAvailable = false;
  Asleep();
  Desk.Warp(QPoint(152, 50));
  SetVolumeOutside(80);
  EXPECT_EQ(Panel->Mixer1->GetMasterVolume(), 50);
}

}  // namespace
