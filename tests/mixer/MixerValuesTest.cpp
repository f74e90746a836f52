/*
 * Checks reading and writing control values through a line, by kind: signed, unsigned, boolean and
 * list texts. The fixture adds a pan and a mux to the usual device and scans, so controls 0 to 3
 * are volume, mute, pan and mux. Calls go from the item to the fake driver, whose last request and
 * counters show what it was asked. Misuse must raise code 11 with those counters unchanged.
 */
#include "fakes/FakeMixerDriver.h"
#include "mixer/Mixers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class MixerValues : public ::testing::Test {
 protected:
  TFakeMixerDriver Driver;
  TFakeDevice& Dev = Driver.AddUsualDevice(1000, 2000);
  TMixer Mixer{&Driver};

  void SetUp() override {
    // Sets every type bit, since the default filter would not promise to keep the pan and mux
    // added below. Both must be in place before Scan, which builds the control list.
    Mixer.Target->ControlType = TMixerControlTypes::FromBits(0xFFFFFFFF);
    TFakeDestination& Dest = Dev.Dests[0];
    Dest.AddControl(0x40020001, "Pan", {static_cast<uint32_t>(-5), 7});  // ctPan: signed
    // Six values: three items for each of two channels, with the second item selected in both.
    TFakeControl& Mux =
        Dest.AddControl(0x70010001, "Mux", {0, 1, 0, 0, 1, 0}, MIXERCONTROL_CONTROLF_MULTIPLE, 3);
    Mux.Texts.resize(3);
    std::strcpy(Mux.Texts[2].szName, "Line");
    Mixer.Scan();
    Item = Mixer.MasterItem();
  }
  TMixerItem* Item = nullptr;
  TMixerCtrl* Ctrl(int I) { return Mixer.CurrentDev()->Ctrls(I); }

  // Returns the error by value, so that a test can inspect it after the call. If nothing is
  // thrown, the test is marked failed and gets an error with code 0 to carry on with.
  template <class F>
  static EMixerError Raised(F&& Call) {
    try {
      Call();
    } catch (const EMixerError& E) {
      return E;
    }
    ADD_FAILURE() << "no EMixerError";
    return EMixerError("", 0, nullptr);
  }
};

TEST_F(MixerValues, TypedReadsFillTheBufferAndTellTheDriverTheShape) {
  uint32_t Volume[4] = {9, 9, 9, 9};
  Item->GetUnsignedValues(Ctrl(0), Volume);
  EXPECT_EQ(Volume[0], 1000u);
  EXPECT_EQ(Volume[1], 2000u);
  EXPECT_EQ(Volume[2], 0u);  // the whole buffer is cleared first
  EXPECT_EQ(Driver.LastDetails.cChannels, 2u);
  EXPECT_EQ(Driver.LastDetails.cbDetails, 4u);

  int32_t Muted[1] = {7};
  Item->GetBooleanValues(Ctrl(1), Muted);
  EXPECT_EQ(Muted[0], 0);
  // The line has two channels, yet a uniform control is asked for one, which is why a buffer of
  // one is enough.
  EXPECT_EQ(Driver.LastDetails.cChannels, 1u);  // mute is uniform

  int32_t Pan[2];
  Item->GetSignedValues(Ctrl(2), Pan);
  EXPECT_EQ(Pan[0], -5);

  EXPECT_EQ(Item->GetValueCount(Ctrl(3)), 6u);
  int32_t Selected[6];
  Item->GetBooleanValues(Ctrl(3), Selected);
  EXPECT_EQ(Driver.LastDetails.cMultipleItems, 3u);
  // Values run channel by channel: index 4 is 1 * 3 + 1, the second item of the second channel.
  EXPECT_EQ(Selected[4], 1);
  TMixerListText Texts[6];
  Item->GetListTexts(Ctrl(3), Texts);
  // One text entry takes 72 bytes: two 4-byte parameters and a 64-byte name.
  EXPECT_EQ(Driver.LastDetails.cbDetails, 72u);
  EXPECT_STREQ(Texts[2].szName, "Line");
}

TEST_F(MixerValues, WrongKindSmallBufferOrForeignLineRaiseCode11BeforeAnyCall) {
  const int Reads = Driver.Reads();
  int32_t Bool[2];
  // One element too few for the two channels of the volume.
  uint32_t One[1];
  int32_t Signed[2];
  TMixerListText Texts[6];
  TMixerLine Other{};
  // A line of the same device that doesn't own the control. Kind and buffer size fit in its case
  // below, so the ownership check alone must refuse it.
  TMixerItem Stranger(Mixer.CurrentDev(), Other, nullptr, 0, {});
  const std::pair<const char*, std::function<void()>> Cases[] = {
      {"無効なパラメータです(Master Volume)", [&] { Item->GetBooleanValues(Ctrl(0), Bool); }},
      {"無効なパラメータです(Master Volume)", [&] { Item->GetUnsignedValues(Ctrl(0), One); }},
      {"無効なパラメータです(Master Volume)", [&] { Item->SetSignedValues(Ctrl(0), Signed); }},
      {"無効なパラメータです(Master Volume)", [&] { Item->GetListTexts(Ctrl(0), Texts); }},
      {"無効なパラメータです(Master Volume)", [&] { Item->SetListTexts(Ctrl(0), Texts); }},
      {"無効なパラメータです(Master Mute)", [&] { Stranger.GetBooleanValues(Ctrl(1), Bool); }},
  };
  for (const auto& [Message, Call] : Cases) {
    EMixerError E = Raised(Call);
    EXPECT_EQ(E.ErrorCode, 11u);
    EXPECT_STREQ(E.what(), Message);
  }
  // Compared with the count taken at the start: a refused call must not have reached the driver
  // even for a read.
  EXPECT_EQ(Driver.Reads(), Reads);
  EXPECT_EQ(Driver.Writes(), 0);
}

TEST_F(MixerValues, SetListTextsClearsTheBufferAndWritesNothing) {
  TMixerListText Texts[2];
  std::strcpy(Texts[1].szName, "x");
  // The kind is still checked, as the volume case above shows. For a mux the call empties the
  // caller's texts and sends nothing.
  Item->SetListTexts(Ctrl(3), Texts);
  EXPECT_STREQ(Texts[1].szName, "");
  EXPECT_EQ(Driver.Writes(), 0);
}

TEST_F(MixerValues, DriverFailuresBecomeErrorsWithTheControlName) {
  Driver.Fail[fmGetControlDetails] = 1026;
  EMixerError E = Raised([&] { Mixer.GetMasterVolume(); });
  EXPECT_EQ(E.ErrorCode, 1026u);
  EXPECT_STREQ(E.what(), "不明なエラー:1026(Master Volume)");
  EXPECT_EQ(E.Ctrl, Ctrl(0));
  // Reading has to work again first: SetMasterMute skips an unchanged value, so it needs the
  // current state before it writes. The mute is off here, so turning it on is a real change and
  // meets the write failure.
  Driver.Fail[fmGetControlDetails] = 0;
  Driver.Fail[fmSetControlDetails] = MMSYSERR_NODRIVER;
  E = Raised([&] { Mixer.SetMasterMute(true); });
  EXPECT_STREQ(E.what(), "デバイスドライバがありません(Master Mute)");
}

TEST_F(MixerValues, MultipleItemMuteRaisesCode11) {
  TFakeMixerDriver D2;
  TFakeDevice& Dev2 = D2.AddDevice("Dev");
  Dev2.AddDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Speakers")
      .AddControl(MIXERCONTROL_CONTROLTYPE_MUTE, "Mute", {0, 0}, MIXERCONTROL_CONTROLF_MULTIPLE, 2);
  TMixer M2(&D2);
  M2.Scan();
  // Two items make more than one mute value, and the master methods refuse instead of picking one.
  EXPECT_EQ(Raised([&] { M2.GetMasterMute(); }).ErrorCode, 11u);
  EXPECT_EQ(Raised([&] { M2.SetMasterMute(true); }).ErrorCode, 11u);
  EXPECT_EQ(D2.Reads() + D2.Writes(), 0);
}

// The value kinds a control allows follow from its type code; any other
// access raises code 11 before the driver is asked.
TEST(MixerValueKinds, EachTypeCodeAllowsTheKindsOfItsType) {
  struct TCase {
    uint32_t Code;
    uint32_t Items;  // 0: not a multiple-item control
    bool Signed, Unsigned, Boolean, Texts;
  } Cases[] = {
      {MIXERCONTROL_CONTROLTYPE_VOLUME, 0, false, true, false, false},
      {0x61030000, 0, false, true, false, false},  // milliseconds
      {0x50030004, 2, false, true, false, true},   // equalizer
      {0x40020001, 0, true, false, false, false},  // pan
      {0x10020001, 0, true, false, false, false},  // peak meter
      {MIXERCONTROL_CONTROLTYPE_MUTE, 0, false, false, true, false},
      {0x70010001, 2, false, false, true, true},  // mux
      {MIXERCONTROL_CONTROLTYPE_CUSTOM, 0, false, false, false, false},
      {MIXERCONTROL_CONTROLTYPE_BASS_BOOST, 0, false, false, false, false},  // no type of ours
  };
  // A fresh driver and mixer for each code, with that one control on the line, so index 0 is the
  // control under test.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "type 0x" << C.Code);
    TFakeMixerDriver Driver;
    Driver.AddDevice("Dev")
        .AddDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Speakers")
        .AddControl(C.Code, "Ctrl", std::vector<uint32_t>(2 * std::max(C.Items, 1u), 0),
                    C.Items ? uint32_t{MIXERCONTROL_CONTROLF_MULTIPLE} : 0u, C.Items);
    TMixer Mixer(&Driver);
    Mixer.Target->ControlType = TMixerControlTypes::FromBits(0xFFFFFFFF);
    Mixer.Scan();
    TMixerItem* Item = Mixer.MasterItem();
    ASSERT_NE(Item, nullptr);
    TMixerCtrl* Ctrl = Mixer.CurrentDev()->Ctrls(0);
    // Tells whether the call went through. A refusal counts as one only with code 11; another code
    // fails the test.
    const auto Allowed = [&](auto&& Call) {
      try {
        Call();
        return true;
      } catch (const EMixerError& E) {
        EXPECT_EQ(E.ErrorCode, 11u);
        return false;
      }
    };
    // Four elements cover the largest case, 2 channels * 2 items, so a refusal can't come from a
    // short buffer. Booleans share the signed buffer, both being int32_t.
    int32_t Signed[4];
    uint32_t Unsigned[4];
    TMixerListText Texts[4];
    EXPECT_EQ(Allowed([&] { Item->GetSignedValues(Ctrl, Signed); }), C.Signed);
    EXPECT_EQ(Allowed([&] { Item->GetUnsignedValues(Ctrl, Unsigned); }), C.Unsigned);
    EXPECT_EQ(Allowed([&] { Item->GetBooleanValues(Ctrl, Signed); }), C.Boolean);
    EXPECT_EQ(Allowed([&] { Item->GetListTexts(Ctrl, Texts); }), C.Texts);
  }
}

}  // namespace
