/*
 * Takes one live mixer through a fixed sequence of writes and compares the events drained after
 * each group with the exact list expected. The blocks share that mixer and run in order, each
 * starting from the volume and mute the one before it left.
 */
#include "common/NotifyTable.h"

#include "common/EventLoop.h"

#include <gtest/gtest.h>

#include <vector>

void RunNotifyTable(TNotifyHarness& Harness) {
  TDriverMixer M(Harness.Driver(), Harness);
  ASSERT_TRUE(M.Start());
  TMixer& Mixer = M.Mixer;
  TMixerItem* Master = M.Master();
  TMixerCtrl* Volume = M.Volume();
  TMixerCtrl* Mute = M.Mute();

  // The events of reaching this start are drained, so that the first step, from 0 to 1, is a real
  // change.
  Mixer.SetMasterMute(false);
  Mixer.SetMasterVolume(0);
  M.Drain();

  {
    SCOPED_TRACE("every step up, one event each, in order");
    std::vector<TMixerEvent> Expected;
    for (int P = 1; P <= 100; ++P) {
      Mixer.SetMasterVolume(P);
      Spin(0);
      Expected.push_back({Volume, P});
    }
    EXPECT_EQ(M.Drain(), Expected);
  }
  {
    SCOPED_TRACE("two writes in one turn");
    Mixer.SetMasterVolume(40);
    M.Drain();
    Mixer.SetMasterVolume(41);
    Mixer.SetMasterVolume(40);
    EXPECT_EQ(M.Drain(), (std::vector<TMixerEvent>{{Volume, 40}, {Volume, 40}}));
  }
  {
    SCOPED_TRACE("writes that change nothing");
    Mixer.SetMasterVolume(40);
    Mixer.SetMasterMute(false);
    TVolumeValues Pair;
    Master->GetVolumeValues(Pair);
    Master->SetVolumeValues(Pair);
    EXPECT_EQ(M.Drain(), std::vector<TMixerEvent>{});
  }
  {
    SCOPED_TRACE("mute");
    Mixer.SetMasterMute(true);
    // The mute event carries the unchanged volume, 40.
    EXPECT_EQ(M.Drain(), (std::vector<TMixerEvent>{{Mute, 40}}));
    EXPECT_TRUE(Mixer.GetMasterMute());
  }
  {
    SCOPED_TRACE("a change by another program");
    Harness.SetVolume(70);
    // A coarse device may not read back as exactly 70.
    const int Reads = Harness.ReadsAs(70);
    EXPECT_TRUE(M.AwaitVolume(Reads));
    EXPECT_EQ(M.Drain(), (std::vector<TMixerEvent>{{Volume, Reads}}));
  }
}
