/*
 * Checks how TMixer::Scan turns what a driver reports into devices, lines and controls. A test
 * usually builds devices in a fake driver, adjusts the mixer's filters or options, scans, and
 * walks the result from CurrentDev through Items and Ctrls. Filters and the fake's result codes
 * may change between scans of one mixer, which shows what a single setting adds or removes.
 * Pointers into the result are fetched again after a rescan, because the scan closes the old
 * handles and reads the devices anew. The last test scans through a derived mixer to see its
 * factories used.
 */
#include "fakes/FakeMixerDriver.h"
#include "mixer/Mixers.h"

#include <gtest/gtest.h>

namespace {

// Driver is declared before Mixer, so it is built first and destroyed last: the mixer still closes
// handles through it while being destroyed. Mixer sits behind a pointer so that a test can end it
// early and then read the driver's counters.
class MixerScan : public ::testing::Test {
 protected:
  TFakeMixerDriver Driver;
  std::unique_ptr<TMixer> Mixer = std::make_unique<TMixer>(&Driver);

  // A device with a speakers destination of the given controls.
  TFakeDestination& Speakers(TFakeDevice& Dev) {
    return Dev.AddDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Speakers");
  }
  // Gives the line a volume control with one value for each of two channels. The default filter
  // keeps this type, so the call is also the short way to make a line survive the scan.
  static void AddVolume(TFakeLine& Line) {
    Line.AddControl(MIXERCONTROL_CONTROLTYPE_VOLUME, "Volume", {0, 0});
  }
};

TEST_F(MixerScan, NoDevices) {
  Mixer->Scan();
  EXPECT_EQ(Mixer->DevCount(), 0);
  EXPECT_EQ(Mixer->CurrentDev(), nullptr);
  EXPECT_EQ(Mixer->MasterItem(), nullptr);
  EXPECT_EQ(Mixer->GetMasterVolume(), -1);
  EXPECT_FALSE(Mixer->GetMasterMute());
  // With no master line the setters must return quietly: no exception, and nothing written to the
  // driver. Reading reports -1 for "no volume", which can't be mistaken for a real 0 %.
  Mixer->SetMasterVolume(50);
  Mixer->SetMasterMute(true);
  EXPECT_EQ(Driver.Writes(), 0);
}

TEST_F(MixerScan, LoadedScansOnlyWithAutoScan) {
  Driver.AddUsualDevice();
  Mixer->AutoScan = false;
  Mixer->Loaded();
  EXPECT_EQ(Mixer->DevCount(), 0);
  Mixer->AutoScan = true;
  Mixer->Loaded();
  EXPECT_EQ(Mixer->DevCount(), 1);
}

TEST_F(MixerScan, UsualDeviceGivesOneSpeakersLineWithVolumeAndMute) {
  Driver.AddUsualDevice(1000, 2000, true);
  Mixer->Scan();
  ASSERT_EQ(Mixer->DevCount(), 1);
  TMixerDev* Dev = Mixer->CurrentDev();
  EXPECT_EQ(Dev->Name, "Fake Audio");
  ASSERT_EQ(Dev->ItemCount(), 1);
  TMixerItem* Item = Dev->Items(0);
  // An index past the end yields null instead of raising, so callers can probe for a line.
  EXPECT_EQ(Dev->Items(1), nullptr);
  EXPECT_EQ(Item, Mixer->MasterItem());
  EXPECT_EQ(Item->LineType, dtSpeakers);
  EXPECT_TRUE(Item->IsDestination());
  EXPECT_EQ(Item->Channels, 2);
  EXPECT_EQ(Item->Name, "Speakers");
  EXPECT_EQ(Item->TargetName, "Fake Audio");
  EXPECT_EQ(Item->TargetType, MIXERLINE_TARGETTYPE_WAVEOUT);
  // FirstCtrl is an index into the device's control list, which all lines of the device share.
  EXPECT_EQ(Item->FirstCtrl, 0);
  ASSERT_EQ(Dev->CtrlCount(), 2);
  EXPECT_EQ(Item->VolumeCtrl(), Dev->Ctrls(0));
  EXPECT_EQ(Item->MuteCtrl(), Dev->Ctrls(1));
  EXPECT_EQ(Dev->Ctrls(1)->Item, Item);
  EXPECT_EQ(Dev->Ctrls(0)->Name, "Master Volume");
  ASSERT_NE(Dev->Ctrls(0)->Bounds, nullptr);
  EXPECT_EQ((*Dev->Ctrls(0)->Bounds)[4], 0xFF);
  EXPECT_NE(Dev->Ctrls(0)->Metrics, nullptr);
}

// Of the four devices, the one without capabilities and the one that won't open are left out, so
// two remain and Devs(1) is the usual one. The current device is not chosen for having speakers:
// the master stays null although the second device could supply one.
TEST_F(MixerScan, CurrentDeviceIsTheFirstThatOpensEvenWithoutSpeakers) {
  Driver.AddDevice("Broken").CapsResult = MMSYSERR_NODRIVER;
  Driver.AddDevice("Closed").OpenResult = MMSYSERR_NOMEM;
  TFakeDevice& Capture = Driver.AddDevice("Capture only");
  AddVolume(Capture.AddDestination(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Recording"));
  Driver.AddUsualDevice();
  // Narrowed to speakers, the filter drops the recording line. The capture device itself stays in
  // the list, with no items.
  Mixer->Target->LineType = TMixerLineTypes{dtSpeakers};
  Mixer->Scan();
  ASSERT_EQ(Mixer->DevCount(), 2);
  EXPECT_EQ(Mixer->CurrentDev()->Name, "Capture only");
  EXPECT_EQ(Mixer->CurrentDev()->ItemCount(), 0);
  EXPECT_EQ(Mixer->Devs(1)->Name, "Fake Audio");
  EXPECT_EQ(Mixer->MasterItem(), nullptr);
  EXPECT_EQ(Mixer->GetMasterVolume(), -1);
}

TEST_F(MixerScan, DestinationWithoutWantedControlsDependsOnEnableInvalidItem) {
  TFakeDevice& Dev = Driver.AddDevice("Dev");
  Speakers(Dev).AddControl(MIXERCONTROL_CONTROLTYPE_BASS, "Bass", {0, 0});
  // The same mixer scans twice. The second count is 1 because a scan replaces the earlier result
  // and doesn't add to it. A line kept without controls has FirstCtrl -1.
  for (bool Enable : {false, true}) {
    Mixer->EnableInvalidItem = Enable;
    Mixer->Scan();
    ASSERT_EQ(Mixer->CurrentDev()->ItemCount(), Enable ? 1 : 0) << Enable;
    if (Enable) {
      EXPECT_EQ(Mixer->MasterItem()->FirstCtrl, -1);
    }
  }
}

TEST_F(MixerScan, SourcesFollowTheirDestinationAndEmptyOnesAreDropped) {
  TFakeDevice& Dev = Driver.AddDevice("Dev");
  TFakeDestination& Dest = Speakers(Dev);
  AddVolume(Dest);
  AddVolume(Dest.AddSource(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "Wave"));
  Dest.AddSource(MIXERLINE_COMPONENTTYPE_SRC_LINE, "Line In");  // no controls
  Dest.AddSource(MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, "CD")
      .AddControl(MIXERCONTROL_CONTROLTYPE_BASS, "CD Bass", {0});            // none kept
  AddVolume(Dest.AddSource(MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, "Mic"));  // type not wanted
  AddVolume(Dest.AddSource(MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, "Synth"));

  Mixer->Scan();
  TMixerDev* D = Mixer->CurrentDev();
  ASSERT_EQ(D->ItemCount(), 3);
  EXPECT_EQ(D->Items(0)->Name, "Speakers");
  EXPECT_EQ(D->Items(1)->Name, "Wave");
  EXPECT_EQ(D->Items(2)->Name, "Synth");
  EXPECT_EQ(D->Items(1)->Destination, D->Items(0));
  EXPECT_EQ(D->Items(2)->GetDestLineType(), dtSpeakers);
  // Controls are numbered across the device in the order kept: Speakers has 0, Wave 1, Synth 2.
  // The CD's dropped bass control uses up no number.
  EXPECT_EQ(D->Items(2)->FirstCtrl, 2);
  EXPECT_EQ(D->Items(2)->DestIndex, 0);

  // The switch brings back lines that lack controls, Line In and CD, at their places in driver
  // order. It doesn't override the type filter: with the microphone there would be six items, not
  // five.
  Mixer->EnableInvalidItem = true;
  Mixer->Scan();
  D = Mixer->CurrentDev();
  ASSERT_EQ(D->ItemCount(), 5);
  EXPECT_EQ(D->Items(2)->Name, "Line In");
  EXPECT_EQ(D->Items(3)->Name, "CD");
  EXPECT_FALSE(D->Items(3)->HasCtrls());
}

// The first destination loses its one source, whose bass control is filtered out, and having no
// controls itself it goes too. The second has no controls either, but its source survives and
// needs it as Destination.
TEST_F(MixerScan, DestinationIsDroppedOnlyWhenNothingKeepsIt) {
  TFakeDevice& Dev = Driver.AddDevice("Dev");
  Speakers(Dev)
      .AddSource(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "Wave")
      .AddControl(MIXERCONTROL_CONTROLTYPE_BASS, "Bass", {0});
  TFakeDestination& Kept = Speakers(Dev);
  AddVolume(Kept.AddSource(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "Wave 2"));
  Mixer->Scan();
  TMixerDev* D = Mixer->CurrentDev();
  ASSERT_EQ(D->ItemCount(), 2);
  // DestIndex is the driver's number for the destination, not the position in the list. The
  // dropped destination 0 leaves a gap, so the item at position 0 has DestIndex 1.
  EXPECT_EQ(D->Items(0)->DestIndex, 1);
  EXPECT_FALSE(D->Items(0)->HasCtrls());
  EXPECT_EQ(D->Items(1)->Destination, D->Items(0));
}

// A failed control query is not the same as having no controls. The source stays, without
// controls, even though EnableInvalidItem is off, and so its destination stays as well.
TEST_F(MixerScan, SourceWhoseControlQueryFailedKeepsItsDestination) {
  TFakeDevice& Dev = Driver.AddDevice("Dev");
  TFakeLine& Wave = Speakers(Dev).AddSource(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "Wave");
  AddVolume(Wave);
  Wave.ControlsResult = MMSYSERR_NOMEM;
  Mixer->Scan();
  TMixerDev* D = Mixer->CurrentDev();
  ASSERT_EQ(D->ItemCount(), 2);
  EXPECT_EQ(D->Items(1)->Destination, D->Items(0));
  EXPECT_FALSE(D->Items(1)->HasCtrls());
}

// A failed line query weighs differently by level: on a source it skips that source and the scan
// goes on to "Good", on a destination it stops the scan of the device.
TEST_F(MixerScan, QueryFailures) {
  TFakeDevice& Dev = Driver.AddDevice("Dev");
  TFakeDestination& First = Speakers(Dev);
  AddVolume(First);
  TFakeLine& Bad = First.AddSource(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "Bad");
  AddVolume(Bad);
  Bad.InfoResult = MIXERR_INVALLINE;
  AddVolume(First.AddSource(MIXERLINE_COMPONENTTYPE_SRC_LINE, "Good"));
  TFakeDestination& Second = Speakers(Dev);
  AddVolume(Second);
  Second.InfoResult = MMSYSERR_ERROR;  // ends the device's scan
  // This third destination is sound in itself. Its absence from the first result shows that the
  // scan stopped at the second one and didn't just step over it.
  AddVolume(Speakers(Dev));

  Mixer->Scan();
  TMixerDev* D = Mixer->CurrentDev();
  ASSERT_EQ(D->ItemCount(), 2);
  EXPECT_EQ(D->Items(1)->Name, "Good");

  // A destination whose own control query fails is judged like one without
  // controls: with no kept source it goes.
  Second.InfoResult = 0;
  Second.ControlsResult = MMSYSERR_ERROR;
  Mixer->Scan();
  D = Mixer->CurrentDev();
  ASSERT_EQ(D->ItemCount(), 3);
  EXPECT_EQ(D->Items(2)->DestIndex, 2);
  // The second destination now returns without controls, between "Good" and the third. The count
  // is 4 and not 5 because "Bad", whose line query still fails, is not restored by this switch.
  Mixer->EnableInvalidItem = true;
  Mixer->Scan();
  D = Mixer->CurrentDev();
  ASSERT_EQ(D->ItemCount(), 4);
  EXPECT_EQ(D->Items(2)->DestIndex, 1);
  EXPECT_FALSE(D->Items(2)->HasCtrls());
}

TEST_F(MixerScan, ControlFilterUnknownTypesAndUniformMute) {
  TFakeDevice& Dev = Driver.AddDevice("Dev");
  TFakeDestination& Dest = Speakers(Dev);
  Dest.AddControl(MIXERCONTROL_CONTROLTYPE_BASS_BOOST, "Boost", {0});
  Dest.AddControl(MIXERCONTROL_CONTROLTYPE_MUTE, "Mute", {0, 0}, MIXERCONTROL_CONTROLF_DISABLED);
  AddVolume(Dest);
  Mixer->Scan();
  TMixerDev* D = Mixer->CurrentDev();
  ASSERT_EQ(D->CtrlCount(), 2);
  EXPECT_EQ(D->Ctrls(0)->ControlType, ctMute);
  // The driver reported the mute as disabled only; the mixer adds cfUniform to it, so that one
  // value serves both channels. A disabled control is still kept.
  EXPECT_EQ(D->Ctrls(0)->Flags, (TMixerCtrlFlags{cfDisabled, cfUniform}));
  EXPECT_EQ(D->Items(0)->FirstCtrl, 0);

  // Letting unknown types in puts the boost control first, as the driver lists it, and moves the
  // mute from index 0 to 1. The boost gets no added cfUniform.
  Mixer->Target->ControlType.Include(ctUnknown);
  Mixer->Scan();
  D = Mixer->CurrentDev();
  ASSERT_EQ(D->CtrlCount(), 3);
  EXPECT_EQ(D->Ctrls(0)->ControlType, ctUnknown);
  EXPECT_FALSE(D->Ctrls(0)->Flags.Contains(cfUniform));
}

// A line's component type decides whether Target keeps it: the last type of
// either range is its own, anything past either range is ltUnknown.
TEST_F(MixerScan, LinesAreKeptByTheTypeTheirCodeMeansAtTheEdgesOfBothRanges) {
  // The destination codes are 8, 9 and 4095, the source codes 4096, 4106 and 4107. Every
  // destination gets all three sources, and each name carries its code, so the expected lists read
  // as codes.
  TFakeDevice& Dev = Driver.AddDevice("Dev");
  for (uint32_t Type : std::initializer_list<uint32_t>{MIXERLINE_COMPONENTTYPE_DST_VOICEIN,
                                                       MIXERLINE_COMPONENTTYPE_DST_VOICEIN + 1,
                                                       MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED - 1}) {
    TFakeDestination& Dest = Dev.AddDestination(Type, "Dest " + std::to_string(Type));
    AddVolume(Dest);
    for (uint32_t Source : std::initializer_list<uint32_t>{MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED,
                                                           MIXERLINE_COMPONENTTYPE_SRC_ANALOG,
                                                           MIXERLINE_COMPONENTTYPE_SRC_ANALOG + 1})
      AddVolume(Dest.AddSource(Source, "Source " + std::to_string(Source)));
  }
  // Scans with the given filter and copies the names out, since the next scan replaces the items
  // they come from.
  const auto Kept = [&](TMixerLineTypes Types) {
    Mixer->Target->LineType = Types;
    Mixer->Scan();
    std::vector<std::string> Names;
    for (int I = 0; I < Mixer->CurrentDev()->ItemCount(); ++I)
      Names.push_back(Mixer->CurrentDev()->Items(I)->Name);
    return Names;
  };
  EXPECT_EQ(Kept({dtVoiceIn, ltUndefined, ltAnalog}),
            (std::vector<std::string>{"Dest 8", "Source 4096", "Source 4106"}));
  // Source 4107 appears twice, not three times: under destination 8, whose type isn't wanted here,
  // the sources are dropped along with it.
  EXPECT_EQ(Kept({ltUnknown}),
            (std::vector<std::string>{"Dest 9", "Source 4107", "Dest 4095", "Source 4107"}));
  // None of the three destination codes means dtUndefined, so no destination is kept and no source
  // can follow.
  EXPECT_EQ(Kept({dtUndefined, ltDigital}), std::vector<std::string>{});
}

// Five lines need two steps of four, giving capacity 8, and their ten controls two steps of eight,
// giving 16. Clear sets the counts to 0 but keeps the control capacity for reuse.
TEST_F(MixerScan, ListsGrowInStepsOfFourAndEight) {
  TFakeDevice& Dev = Driver.AddDevice("Dev");
  for (int I = 0; I < 5; ++I) {
    TFakeDestination& Dest = Speakers(Dev);
    AddVolume(Dest);
    AddVolume(Dest);
  }
  Mixer->Scan();
  TMixerDev* D = Mixer->CurrentDev();
  EXPECT_EQ(D->ItemCount(), 5);
  EXPECT_EQ(D->ItemCapacity(), 8u);
  EXPECT_EQ(D->CtrlCount(), 10);
  EXPECT_EQ(D->CtrlCapacity(), 16u);
  D->Clear();
  EXPECT_EQ(D->ItemCount(), 0);
  EXPECT_EQ(D->CtrlCapacity(), 16u);
}

TEST_F(MixerScan, OptionsLeaveNamesAndBlocksOut) {
  Driver.AddUsualDevice();
  Mixer->Options = {moNoDeviceName,       moNoLineName,   moNoLineShortName, moNoControlName,
                    moNoControlShortName, moNoTargetName, moNoControlBounds, moNoControlMetrics};
  Mixer->Scan();
  TMixerDev* D = Mixer->CurrentDev();
  EXPECT_EQ(D->Name, "");
  // Joining the strings lets one comparison cover them all: the sum is empty only if each part is.
  EXPECT_EQ(D->Items(0)->Name + D->Items(0)->ShortName + D->Items(0)->TargetName, "");
  EXPECT_EQ(D->Ctrls(0)->Name + D->Ctrls(0)->ShortName, "");
  EXPECT_EQ(D->Ctrls(0)->Bounds, nullptr);
  EXPECT_EQ(D->Ctrls(0)->Metrics, nullptr);
}

TEST_F(MixerScan, DeviceNameTakesAllThirtyTwoBytes) {
  // The name fills its field with no room for a NUL. The lone lead byte at the end stays, whereas
  // MixerFieldName drops one from a 64-byte field.
  Driver.AddDevice(std::string(31, 'n') + "\xE3");  // cut character kept for devices
  Mixer->Scan();
  EXPECT_EQ(Mixer->CurrentDev()->Name, std::string(31, 'n') + "\xE3");
}

TEST_F(MixerScan, RescanAndDestructionCloseEveryHandle) {
  Driver.AddUsualDevice();
  Driver.AddUsualDevice();
  Mixer->Scan();
  EXPECT_EQ(Driver.OpenHandles(), 2);
  TMixerItem* Old = Mixer->MasterItem();
  Mixer->Scan();
  EXPECT_EQ(Driver.OpenHandles(), 2);
  // The rescan closes both old handles and opens two new ones, so the open count stays at 2
  // instead of growing to 4.
  EXPECT_EQ(Driver.Calls[fmClose], 2);
  EXPECT_NE(Mixer->MasterItem(), nullptr);
  (void)Old;
  Mixer.reset();
  EXPECT_EQ(Driver.OpenHandles(), 0);
}

// The master is found by line type, so the recording destination ahead of it doesn't count. The
// first speakers line wins even without a volume control: the volume reads -1 and is not taken
// from the next speakers line.
TEST_F(MixerScan, MasterIsTheFirstSpeakersLineWhateverTheOrder) {
  TFakeDevice& Dev = Driver.AddDevice("Dev");
  AddVolume(Dev.AddDestination(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Rec"));
  Speakers(Dev).AddControl(MIXERCONTROL_CONTROLTYPE_MUTE, "Mute A", {1});
  AddVolume(Speakers(Dev));
  Mixer->Scan();
  TMixerItem* Master = Mixer->MasterItem();
  ASSERT_NE(Master, nullptr);
  EXPECT_EQ(Master->DestIndex, 1);
  EXPECT_EQ(Mixer->GetMasterVolume(), -1);  // that line has only a mute control
  EXPECT_TRUE(Mixer->GetMasterMute());
  Mixer->SetMasterMute(false);
  EXPECT_EQ(Dev.Dests[1].Controls[0].Values[0], 0u);

  // With speakers filtered out, the remaining recording line is not used as a substitute master.
  Mixer->Target->LineType = TMixerLineTypes{dtWaveIn};
  Mixer->Scan();
  EXPECT_EQ(Mixer->MasterItem(), nullptr);
}

// A derived component gets its own classes through the factories.
class TTaggedItem : public TMixerItem {
 public:
  using TMixerItem::TMixerItem;
};
// CreateItem supplies a class of its own, while AddDev and CreateCtrl count the call and pass it
// to the base, which does the work.
class TTaggedMixer : public TMixer {
 public:
  using TMixer::TMixer;
  int Devices = 0, Controls = 0;
  std::unique_ptr<TMixerItem> CreateItem(TMixerDev* Dev, const TMixerLine& Line,
                                         TMixerItem* Destination, int DestIndex,
                                         TMixerOptions Options) override {
    return std::make_unique<TTaggedItem>(Dev, Line, Destination, DestIndex, Options);
  }
  TMixerDev* AddDev(HMIXER Handle, const TMixerCaps& Caps, TMixerOptions Options) override {
    ++Devices;
    return TMixer::AddDev(Handle, Caps, Options);
  }
  std::unique_ptr<TMixerCtrl> CreateCtrl(TMixerItem* Item, const TMixerControl& Control,
                                         TMixerOptions Options) override {
    ++Controls;
    return TMixer::CreateCtrl(Item, Control, Options);
  }
};

// Scan is called on the finished object, when virtual calls reach the overrides. The usual device
// yields one device and two controls, volume and mute. The cast gives null for a plain TMixerItem
// and for a missing master alike.
TEST(MixerFactories, ScanCreatesThroughTheOverrides) {
  TFakeMixerDriver Driver;
  Driver.AddUsualDevice();
  TTaggedMixer Mixer(&Driver);
  Mixer.Scan();
  EXPECT_EQ(Mixer.Devices, 1);
  EXPECT_EQ(Mixer.Controls, 2);
  EXPECT_NE(dynamic_cast<TTaggedItem*>(Mixer.MasterItem()), nullptr);
}

}  // namespace
