// The sleeping tick must be indistinguishable from the plain 10 ms poll: the
// same scripted session runs twice, once with raw input unavailable (the
// poll) and once with it (quiescence), and what a user could see or hear
// must be the same, each change at most one interval apart.
#include "common/PanelFixture.h"
#include "forms/TImage.h"
#include "indicator/Unit_VolumeView.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QWheelEvent>

#include <random>
#include <sstream>

namespace {

// One observable's new state and the fake time in milliseconds at which it was first seen; it
// holds until the next event in the same list.
struct TEvent {
  uint32_t At;
  std::string State;
};

class Quiescence : public PanelFixture {
 protected:
  // The view is built on the panel, so the panel has to exist first. SetForms gets a plain pointer
  // and the fixture keeps ownership.
  void CreateWithView() {
    Create();
    View = std::make_unique<TVolumeView>(Panel.get());
    Panel->SetForms(nullptr, View.get());
  }
  // The view was given the panel's address, so it goes while the base fixture still holds the
  // panel.
  ~Quiescence() override { View.reset(); }
  // The cursor rests away from the panel until the tick sleeps.
  void FallAsleep() {
    Desk.SetCursor(800, 500);
    Tick(3);
    ASSERT_TRUE(Panel->Asleep());
  }

  // Everything a user could notice, one entry per thing.
  std::vector<std::string> Observe() {
    // Needs at least one device. The position in the returned list is the observable number in
    // failure messages: 0 is the volume of both channels, 4 the volume label, 10 the number of
    // errors.
    const auto Text = [](const QString& Value) { return Value.toStdString(); };
    const auto Num = [](long long Value) { return std::to_string(Value); };
    const TFakeDevice& Dev = Driver.Devices[0];
    const auto& Volume = Dev.Dests[0].Controls[0].Values;
    return {Num(Volume[0]) + "/" + Num(Volume[1]),
            Num(Dev.Dests[0].Controls[1].Values[0]),
            Num(Panel->Left()) + "," + Num(Panel->Top()) + " " + Num(Panel->Width()) + "x" +
                Num(Panel->Height()) + (Mapped() ? " mapped" : ""),
            Num(Panel->PanelOpen()),
            Text(Panel->Label_VolVal->text()),
            Text(Panel->Label_Mute->text()) + Num(Panel->CheckBox_Mute->isChecked()),
            Num(Panel->Image_VolBar->x()),
            Text(Panel->windowTitle()),
            Num(View->Shown()) + " " + Num(View->Left()) + "," + Num(View->Top()),
            Text(View->Color().name()),
            Num(Errors.size())};
  }

  // Goes straight to the panel, wherever the fake cursor is; 120 is one notch of a usual wheel.
  void Wheel(int Delta) {
    QWheelEvent Event(QPointF(100, 50), QPointF(100, 50), QPoint(), QPoint(0, Delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Panel.get(), &Event);
  }

  // One scripted session; returns, for each observable, its changes with
  // their times.
  std::vector<std::vector<TEvent>> Run(unsigned Seed, bool Quiet) {
    // Set before the panel is created, like the device and the ini file below.
    Desk.RawInputAvailable = Quiet;
    Driver.AddUsualDevice(ValueOf(40), ValueOf(40));
    std::mt19937 Random(Seed);
    // Both runs of a seed must draw the same numbers in the same order, so no draw may depend on
    // Quiet: one extra would shift all later actions. Another compiler or library may turn a seed
    // into another session, but both halves still share it.
    const auto Pick = [&Random](int Low, int High) {
      return std::uniform_int_distribution<int>(Low, High)(Random);
    };
    WriteIni(QStringLiteral("ShowCount=%1\nHideCount=%2\nHideMode=%3\nMouseDirection=%4\n"
                            "VolumeDistance=%5\nUseShift=%6\nWindowPos=%7")
                 .arg(Pick(0, 5) * 100)
                 .arg(Pick(0, 5) * 100)
                 .arg(Pick(0, 1))
                 .arg(Pick(0, 3))
                 .arg(Pick(1, 15))
                 .arg(Pick(0, 3) == 0)
                 .arg(Pick(0, 3) != 0));
    CreateWithView();
    std::vector<std::vector<TEvent>> Events;
    // Stores a state only when it differs from the last one, so each list starts with the state
    // after the first tick and then holds changes alone.
    const auto Record = [&] {
      const std::vector<std::string> Now = Observe();
      Events.resize(Now.size());
      for (size_t I = 0; I < Now.size(); ++I)
        if (Events[I].empty() || Events[I].back().State != Now[I])
          Events[I].push_back({Desk.Tick, Now[I]});
    };
    // Panel coordinates are mirrored to the side in use: X = 60 is screen column 60 on the left
    // and 1920 - 256 + 60 = 1724 on the right.
    const bool Left = Panel->Settings.WindowPos;
    const auto Corner = [&](int X, int Y) { return QPoint(Left ? X : 1920 - 256 + X, Y); };
    // An unset variable reads as 0, which matches no seed because they start at 1.
    const bool Trace = qEnvironmentVariableIntValue("MUREL_TRACE") == int(Seed);
    for (int Step = 0; Step < 60; ++Step) {
      const int Action = Pick(0, 14);
      if (Trace) printf("%s %u action %d\n", Quiet ? "Q" : "P", Desk.Tick, Action);
      switch (Action) {
        case 0:
          Desk.SetCursor(Left ? 0 : 1919, 0);
          break;
        case 1:
          Desk.SetCursor(Corner(Pick(60, 240), Pick(30, 75)));
          break;  // meter, end pieces
        case 2:
          Desk.SetCursor(Pick(0, 1919), Pick(0, 1079));
          break;
        case 14:  // no raw event: a warp, to the hot spot or over the panel
          Desk.Warp(Pick(0, 1) ? QPoint(Left ? 0 : 1919, 0) : Corner(Pick(0, 256), Pick(0, 80)));
          break;
        case 3:
          Desk.SetCursor(Corner(Pick(0, 256), Pick(0, 80)));
          break;
        case 4:
          // Pressed keys stay down through later steps until a release action comes up, so
          // combinations build up by themselves.
          Desk.Press(VK_CONTROL);
          break;
        case 5:
          Desk.Release(VK_CONTROL);
          break;
        case 6:
          Desk.Press(Pick(0, 1) ? VK_SHIFT : VK_MENU);
          break;
        case 7:
          Desk.Press(Pick(0, 1) ? VK_UP : VK_DOWN);
          break;
        case 8:
          Desk.Press(Pick(0, 1) ? VK_M : VK_SUBTRACT);
          break;
        case 9:
          Desk.ReleaseAll();
          break;
        case 10:
          Wheel(Pick(0, 1) ? 120 : -120);
          break;
        case 11: {
          const uint32_t V = ValueOf(Pick(0, 100));
          Driver.OutsideChange(Driver.Devices[0], Driver.Devices[0].Volume(), {V, V});
          break;
        }
        case 12:
          Driver.OutsideChange(Driver.Devices[0], Driver.Devices[0].Mute(), {uint32_t(Pick(0, 1))});
          break;
        case 13:
          if (Pick(0, 1)) {
            Panel->PopUp_AlwaysShowClick();
          } else {
            Panel->Settings.HideMode = !Panel->Settings.HideMode;
            Panel->Wake();  // as the settings dialog does after each change
          }
          break;
      }
      // Pauses from one tick to several seconds.
      const int Ticks = Pick(0, 3) == 0 ? Pick(100, 400) : Pick(1, 30);
      // Recording after each tick gives times in steps of 10 ms. A state that comes and goes
      // within one tick is not seen, in either run.
      for (int I = 0; I < Ticks; ++I) {
        Tick();
        Record();
      }
    }
    return Events;
  }

  std::unique_ptr<TVolumeView> View;
};

// Fresh fixtures for each half of a comparison.
std::vector<std::vector<TEvent>> RunOnce(unsigned Seed, bool Quiet) {
  // The fixture is abstract until TestBody is defined, and the using line makes the protected Run
  // callable. The test framework does not run this object, so SetUp and TearDown are not called:
  // what a session needs has to come from constructors and destructors.
  struct TOnce : Quiescence {
    using Quiescence::Run;
    void TestBody() override {}
  } Once;
  return Once.Run(Seed, Quiet);
}

// Seeds 1 to 200 unless MUREL_QUIESCENCE_SEEDS says fewer and
// MUREL_QUIESCENCE_FIRST_SEED where to start: the unit label runs a tenth of
// them, the soak label all, in two halves that run side by side.
TEST(QuiescenceDifferential, SleepingTicksChangeNothingAUserCouldNotice) {
  // A variable that is set but not a number gives 0, which the assertions below turn into a
  // failure instead of an empty run.
  const auto Setting = [](const char* Name, int Default) {
    return qEnvironmentVariableIsSet(Name) ? qEnvironmentVariableIntValue(Name) : Default;
  };
  const int Seeds = Setting("MUREL_QUIESCENCE_SEEDS", 200);
  const int First = Setting("MUREL_QUIESCENCE_FIRST_SEED", 1);
  ASSERT_GT(Seeds, 0);
  ASSERT_GT(First, 0);
  // First = 101 with Seeds = 100 runs seeds 101 to 200.
  for (unsigned Seed = unsigned(First); Seed < unsigned(First + Seeds); ++Seed) {
    const auto Poll = RunOnce(Seed, false);
    const auto Quiet = RunOnce(Seed, true);
    ASSERT_EQ(Poll.size(), Quiet.size());
    for (size_t What = 0; What < Poll.size(); ++What) {
      const auto &P = Poll[What], &Q = Quiet[What];
      if (qEnvironmentVariableIntValue("MUREL_TRACE") == int(Seed))
        for (size_t I = 0; I < std::max(P.size(), Q.size()); ++I)
          printf("%zu.%zu P %u %s | Q %u %s\n", What, I, I < P.size() ? P[I].At : 0,
                 I < P.size() ? P[I].State.c_str() : "-", I < Q.size() ? Q[I].At : 0,
                 I < Q.size() ? Q[I].State.c_str() : "-");
      // The common part is compared before the lengths, so a failure names the first state that
      // differs rather than just a different count.
      for (size_t I = 0; I < std::min(P.size(), Q.size()); ++I) {
        ASSERT_EQ(P[I].State, Q[I].State) << "seed " << Seed << ", observable " << What;
        // The times are unsigned: 990 - 1000 wraps around, and the cast brings it back to -10, so
        // the sleeping run may be early as well as late.
        const int Apart = static_cast<int>(Q[I].At - P[I].At);
        ASSERT_LE(std::abs(Apart), 10)
            << "seed " << Seed << ", observable " << What << " becoming " << P[I].State;
      }
      ASSERT_EQ(P.size(), Q.size()) << "seed " << Seed << ", observable " << What;
    }
  }
}

TEST_F(Quiescence, AnIdleTickSleepsAndRawInputWakesIt) {
  CreateWithView();
  FallAsleep();
  EXPECT_FALSE(Panel->Timer1->Enabled());
  // The move itself must end the sleep, before any tick; the ticks after it give the panel time to
  // open.
  Desk.SetCursor(0, 0);
  EXPECT_FALSE(Panel->Asleep());
  Tick(4);
  EXPECT_TRUE(Mapped());
}

TEST_F(Quiescence, AWatchedWarpWakesTheTickAndNothingPollsWhileAsleep) {
  CreateWithView();
  FallAsleep();
  EXPECT_FALSE(Panel->Timer_Wake->Enabled());
  // A count unchanged after 100 ticks, one second of fake time, shows that the pointer is not
  // being polled during sleep.
  const int Queries = Desk.PointerQueries();
  Tick(100);
  EXPECT_EQ(Desk.PointerQueries(), Queries);
  Desk.Warp(QPoint(0, 0));
  EXPECT_FALSE(Panel->Asleep());
  Tick(4);
  EXPECT_TRUE(Mapped());
}

TEST_F(Quiescence, AnUnwatchedWarpIsFoundByTheSlowPollWithin250Ms) {
  Desk.WarpsAvailable = false;
  CreateWithView();
  FallAsleep();
  Desk.Warp(QPoint(0, 0));
  int Waited = 0;
  // The limit of 1000 ms ends the loop if the panel never opens. Of the time allowed below, 250 ms
  // are for the slow poll to notice the warp and 30 ms for the ticks that open the panel.
  while (!Mapped() && Waited < 1000) {
    Tick();
    Waited += 10;
  }
  EXPECT_LE(Waited, 250 + 30);
}

TEST_F(Quiescence, WithoutRawInputTheTickNeverSleeps) {
  Desk.RawInputAvailable = false;
  CreateWithView();
  Desk.SetCursor(800, 500);
  // Far more than the three ticks after which FallAsleep expects sleep.
  Tick(100);
  EXPECT_FALSE(Panel->Asleep());
  EXPECT_TRUE(Panel->Timer1->Enabled());
}

TEST_F(Quiescence, AnOutsideChangeUnderARestingCursorIsUndoneWithinOneTick) {
  Driver.AddUsualDevice(ValueOf(40), ValueOf(40));
  WriteIni("AlwaysShow=1");
  CreateWithView();
  // AlwaysShow has the panel open already, so the cursor lands on the meter. That starts at column
  // 72 with 1.6 pixels per volume step, so (152 - 72) / 1.6 = 50, the value that must be back
  // after the outside change to 80.
  Desk.SetCursor(152, 50);
  Tick(5);
  ASSERT_TRUE(Panel->Asleep());
  Driver.OutsideChange(Driver.Devices[0], Driver.Devices[0].Volume(), {ValueOf(80), ValueOf(80)});
  QCoreApplication::processEvents();
  Tick();
  EXPECT_EQ(Panel->Mixer1->GetMasterVolume(), 50);
}

}  // namespace
