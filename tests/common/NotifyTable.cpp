#include "common/NotifyTable.h"

#include "common/EventLoop.h"
#include "mixer/Mixers.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <vector>

namespace {
struct TEvent {
  TMixerCtrl* Ctrl;
  int Volume;
  bool operator==(const TEvent&) const = default;
};

void PrintTo(const TEvent& E, std::ostream* Out) {
  *Out << "{" << E.Ctrl << ", " << E.Volume << "}";
}

}  // namespace

void RunNotifyTable(TNotifyHarness& Harness) {
  TMixer Mixer(&Harness.Driver());
  Mixer.Target->LineType = TMixerLineTypes{dtSpeakers};
  std::vector<TEvent> Events;
  Mixer.OnControlChange = [&](TMixer*, TMixerDev*, TMixerItem*, TMixerCtrl* Ctrl) {
    Events.push_back({Ctrl, Mixer.GetMasterVolume()});
  };
  Mixer.Loaded();
  TMixerItem* Master = Mixer.MasterItem();
  ASSERT_NE(Master, nullptr);
  TMixerCtrl* Volume = Master->VolumeCtrl();
  TMixerCtrl* Mute = Master->MuteCtrl();
  ASSERT_NE(Volume, nullptr);
  ASSERT_NE(Mute, nullptr);
  const auto Settle = [&] { Spin(Harness.SettleMs()); };

  Mixer.SetMasterMute(false);
  Mixer.SetMasterVolume(0);
  Settle();
  Events.clear();

  {
    SCOPED_TRACE("every step up, one event each, in order");
    std::vector<TEvent> Expected;
    for (int P = 1; P <= 100; ++P) {
      Mixer.SetMasterVolume(P);
      Spin(0);
      Expected.push_back({Volume, P});
    }
    Settle();
    EXPECT_EQ(Events, Expected);
    Events.clear();
  }
  {
    SCOPED_TRACE("two writes in one turn");
    Mixer.SetMasterVolume(40);
    Settle();
    Events.clear();
    Mixer.SetMasterVolume(41);
    Mixer.SetMasterVolume(40);
    Settle();
    EXPECT_EQ(Events, (std::vector<TEvent>{{Volume, 40}, {Volume, 40}}));
    Events.clear();
  }
  {
    SCOPED_TRACE("writes that change nothing");
    Mixer.SetMasterVolume(40);
    Mixer.SetMasterMute(false);
    TVolumeValues Pair;
    Master->GetVolumeValues(Pair);
    Master->SetVolumeValues(Pair);
    Settle();
    EXPECT_EQ(Events, std::vector<TEvent>{});
    Events.clear();
  }
  {
    SCOPED_TRACE("mute");
    Mixer.SetMasterMute(true);
    Settle();
    EXPECT_EQ(Events, (std::vector<TEvent>{{Mute, 40}}));
    EXPECT_TRUE(Mixer.GetMasterMute());
    Events.clear();
  }
  {
    SCOPED_TRACE("a change by another program");
    Harness.SetOutside(70);
    QElapsedTimer T;
    T.start();
    while (Events.empty() && T.elapsed() < 3000) Spin(5);
    Settle();
    EXPECT_EQ(Events, (std::vector<TEvent>{{Volume, Harness.OutsideReadsAs(70)}}));
  }
}
