/*
 * Checks the arithmetic between percent, balance and the device's channel values from 0 to 65535.
 * The louder channel carries the volume, and BalanceRatio, second channel over first, sets the
 * other. Writing a volume applies the ratio, and reading one normally refreshes it from the
 * device, so the order of reads and writes matters. Tests change Values() directly to act as
 * another program.
 */
#include "fakes/FakeMixerDriver.h"
#include "mixer/Mixers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class MixerVolume : public ::testing::Test {
 protected:
  TFakeMixerDriver Driver;
  TFakeDevice& Dev = Driver.AddUsualDevice(0, 0);
  TMixer Mixer{&Driver};
  TMixerItem* Item = nullptr;

  // Item is fetched again because a scan replaces the lines. A new line starts with ratio 1.
  void Scan() {
    Mixer.Scan();
    Item = Mixer.MasterItem();
  }
  void SetUp() override { Scan(); }
  std::vector<uint32_t>& Values() { return Dev.Volume().Values; }
};

// Halves decide several cases: 30 % is 19660.5 and goes down to 19660, while 10 % is 6553.5 and
// goes up to 6554.
TEST_F(MixerVolume, PercentToValuesRoundsHalvesToEven) {
  const std::pair<int, uint32_t> Cases[] = {{0, 0},      {1, 655},    {10, 6554},  {30, 19660},
                                            {50, 32768}, {70, 45874}, {90, 58982}, {100, 65535}};
  for (auto [Percent, Expected] : Cases) {
    TVolumeValues V;
    Item->PercentToValues(Percent, V);
    EXPECT_EQ(V, (TVolumeValues{Expected, Expected})) << Percent;
  }
}

// Reading has to round to the nearest percent: 1 % is written as 655, which is 0.9995 %, and
// cutting off would give 0.
TEST_F(MixerVolume, EveryPercentReadsBackAsWritten) {
  for (int P = 0; P <= 100; ++P) {
    Item->SetVolume(P);
    ASSERT_EQ(Item->GetVolume(), P);
  }
}

TEST_F(MixerVolume, FiftyPercentAndUnchangedWrites) {
  Mixer.SetMasterVolume(50);
  EXPECT_EQ(Values(), (std::vector<uint32_t>{32768, 32768}));
  EXPECT_EQ(Mixer.GetMasterVolume(), 50);
  const int Writes = Driver.Writes();
  // Asking for the present volume or mute again must not cause a write.
  Mixer.SetMasterVolume(50);
  Mixer.SetMasterMute(false);
  EXPECT_EQ(Driver.Writes(), Writes);
  Mixer.SetMasterMute(true);
  EXPECT_EQ(Dev.Mute().Values[0], 1u);
  EXPECT_TRUE(Mixer.GetMasterMute());
}

TEST_F(MixerVolume, ClampsAndCapsChannelValues) {
  Mixer.SetMasterVolume(150);
  EXPECT_EQ(Values(), (std::vector<uint32_t>{65535, 65535}));
  Mixer.SetMasterVolume(-5);
  EXPECT_EQ(Values(), (std::vector<uint32_t>{0, 0}));
  Item->SetVolumeValues({70000, 1});
  EXPECT_EQ(Values(), (std::vector<uint32_t>{65535, 1}));
  // Writes are capped, but reads aren't: 70000 / 65535 is 106.8 %, reported as 107.
  Values() = {70000, 100};  // a device reporting more than full scale
  EXPECT_EQ(Item->GetVolume(), 107);
}

// Above 100 % (another program boosted it) a raise leaves the volume alone
// and a lowering steps from where it is; below, a raise stops at 100.
TEST_F(MixerVolume, RaisingNeverLowersAVolumeAbove100) {
  const struct {
    int From, Wanted, Taken;
  } Cases[] = {{150, 160, 150}, {150, 151, 150}, {150, 150, 150}, {150, 140, 140}, {150, 100, 100},
               {150, -5, 0},    {95, 105, 100},  {101, 102, 101}, {100, 110, 100}};
  for (const auto& Case : Cases) {
    // For 150 % this gives 98302.5, rounded to the even 98302, which reads back as 150.
    const uint32_t From = static_cast<uint32_t>(std::nearbyint(Case.From / 100.0 * 65535));
    Values() = {From, From};
    const int Writes = Driver.Writes();
    Mixer.SetMasterVolume(Case.Wanted);
    EXPECT_EQ(Mixer.GetMasterVolume(), Case.Taken) << Case.From << " -> " << Case.Wanted;
    // Where the volume stays put, the driver must not be written to at all, not even with the same
    // values.
    if (Case.Taken == Case.From) {
      EXPECT_EQ(Driver.Writes(), Writes) << Case.From << " -> " << Case.Wanted;
    }
  }
}

TEST_F(MixerVolume, BalanceQuarterAndThreeQuarters) {
  Mixer.SetMasterVolume(50);
  Item->SetBalance(25);
  EXPECT_EQ(Item->BalanceRatio, static_cast<float>(1.0 / 3.0));
  // Balance 25 means 25 / 75, a ratio of 1/3, so the second channel gets 32768 / 3 = 10922.67,
  // rounded to 10923. Balance 75 gives ratio 3 and mirrors the pair, and the volume stays 50.
  EXPECT_EQ(Values(), (std::vector<uint32_t>{32768, 10923}));
  EXPECT_EQ(Item->GetBalance(), 25);
  Item->SetBalance(75);
  EXPECT_EQ(Values(), (std::vector<uint32_t>{10923, 32768}));
  EXPECT_EQ(Item->GetBalance(), 75);
  EXPECT_EQ(Mixer.GetMasterVolume(), 50);
}

TEST_F(MixerVolume, BalanceExtremesAndRoundTrip) {
  Mixer.SetMasterVolume(80);
  Item->SetBalance(0);
  EXPECT_EQ(Values()[1], 0u);
  Item->SetBalance(100);
  // Balance 100 would divide by zero. The ratio is 131071 instead, large enough that even 65535
  // divided by it is below a half and rounds to 0.
  EXPECT_EQ(Item->BalanceRatio, 131071.0f);
  EXPECT_EQ(Values()[0], 0u);
  EXPECT_EQ(Values()[1], 52428u);
  for (int P = 0; P <= 100; ++P) {
    Item->SetBalance(P);
    ASSERT_EQ(Item->GetBalance(), P);
  }
}

TEST_F(MixerVolume, ZeroPercentKeepsTheRatio) {
  Mixer.SetMasterVolume(60);
  Item->SetBalance(30);
  const float Ratio = Item->BalanceRatio;
  Mixer.SetMasterVolume(0);
  EXPECT_EQ(Values(), (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(Mixer.GetMasterVolume(), 0);
  // The sum is 2500, so the ratio of 1.5 is ignored and the stored one, 30 / 70, survives. Without
  // it, the return to 60 % would lose the balance of 30.
  Values() = {1000, 1500};  // sum below 3000 says nothing about the balance
  Mixer.GetMasterVolume();
  EXPECT_EQ(Item->BalanceRatio, Ratio);
  Mixer.SetMasterVolume(60);
  EXPECT_EQ(Item->GetBalance(), 30);
}

TEST_F(MixerVolume, ReadingRefreshesTheRatioUnlessSwitchedOff) {
  Values() = {40000, 20000};
  Mixer.GetMasterVolume();
  EXPECT_EQ(Item->BalanceRatio, 0.5f);
  // The new ratio is 0.50025, too close to 0.5 to replace it, so rounding in a device doesn't make
  // the balance drift.
  Values() = {40000, 20010};  // within a thousandth: kept
  Mixer.GetMasterVolume();
  EXPECT_EQ(Item->BalanceRatio, 0.5f);
  Values() = {0, 20000};
  Mixer.GetMasterVolume();
  EXPECT_EQ(Item->BalanceRatio, 131071.0f);

  // The scan passes the options to the lines it creates, so it has to follow this change.
  Mixer.Options = {moNoBalanceAutoUpdate};
  Scan();
  Values() = {40000, 20000};  // balance changed outside
  EXPECT_EQ(Mixer.GetMasterVolume(), 61);
  EXPECT_EQ(Item->BalanceRatio, 1.0f);
  Mixer.SetMasterVolume(70);
  // The ratio is still 1, so the write puts both channels level and overrides the balance set
  // outside.
  EXPECT_EQ(Values(), (std::vector<uint32_t>{45874, 45874}));
}

// SetBalance stores the ratio before it writes, and GetBalance answers from the ratio. The device
// still holds two equal values, which would mean 50.
TEST_F(MixerVolume, RatioStaysSetWhenTheWriteFails) {
  Mixer.SetMasterVolume(50);
  Driver.Fail[fmSetControlDetails] = MMSYSERR_ERROR;
  EXPECT_THROW(Item->SetBalance(25), EMixerError);
  EXPECT_EQ(Item->GetBalance(), 25);
}

TEST(MixerVolumeShapes, MonoUniformAndWideControls) {
  TFakeMixerDriver Driver;
  TFakeDevice& Dev = Driver.AddDevice("Dev");
  TFakeControl& Mono = Dev.AddDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Mono", 1)
                           .AddControl(MIXERCONTROL_CONTROLTYPE_VOLUME, "Mono Volume", {0});
  TFakeControl& Uniform = Dev.AddDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Joined", 2)
                              .AddControl(MIXERCONTROL_CONTROLTYPE_VOLUME, "Joined Volume", {0},
                                          MIXERCONTROL_CONTROLF_UNIFORM);
  TFakeControl& Wide =
      Dev.AddDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Surround", 4)
          .AddControl(MIXERCONTROL_CONTROLTYPE_VOLUME, "Surround Volume", {0, 0, 111, 222});
  TMixer Mixer(&Driver);
  Mixer.Scan();
  TMixerDev* D = Mixer.CurrentDev();
  ASSERT_EQ(D->ItemCount(), 3);

  // With a single value there is no second channel to balance: the ratio is neither applied on
  // writing nor refreshed on reading.
  D->Items(0)->BalanceRatio = 0.5f;
  D->Items(0)->SetVolume(50);
  EXPECT_EQ(Mono.Values, std::vector<uint32_t>{32768});
  Mono.Values = {65535};
  EXPECT_EQ(D->Items(0)->GetVolume(), 100);
  EXPECT_EQ(D->Items(0)->BalanceRatio, 0.5f);

  D->Items(1)->SetVolume(50);
  // The line has two channels, but its uniform control is written as one value.
  EXPECT_EQ(Driver.LastDetails.cChannels, 1u);
  EXPECT_EQ(Uniform.Values, std::vector<uint32_t>{32768});
  EXPECT_EQ(D->Items(1)->GetVolume(), 50);

  D->Items(2)->SetVolume(100);
  // Volume concerns the first two channels; the other two must go back with the values they had.
  EXPECT_EQ(Wide.Values, (std::vector<uint32_t>{65535, 65535, 111, 222}));
}

}  // namespace
