/*
 * Checks how PlanAlsaLines turns a list of simple element capabilities into mixer lines: a
 * speakers destination with its sources, headphones, and a recording line. No sound device is
 * involved, as the elements are made up here. Elem in a planned line is an index into the list
 * passed in, so the order of each list is part of the test. Play and Rec build the common kinds of
 * element, and Types reduces controls to their type codes for comparison.
 */
#include "mixer/MixerDriver.h"
#include "sound/alsa/AlsaLayout.h"

#include <gtest/gtest.h>

namespace {
// The first two flags are the playback volume and switch, the last two belong to capture.
TAlsaElemCaps Play(const std::string& Name) { return {Name, true, true, false, false}; }
TAlsaElemCaps Rec(const std::string& Name) { return {Name, false, false, true, true}; }

std::vector<uint32_t> Types(const std::vector<TAlsaControlPlan>& Controls) {
  std::vector<uint32_t> R;
  for (const auto& C : Controls) R.push_back(C.ControlType);
  return R;
}
}  // namespace

TEST(AlsaLayout, SoundServerGivesSpeakersAndWaveIn) {
  // Capture comes first in the input, yet the speakers line leads the plan; its Elem of 1 points
  // back to Master.
  const auto Lines = PlanAlsaLines({Rec("Capture"), Play("Master")});
  ASSERT_EQ(Lines.size(), 2u);
  EXPECT_EQ(Lines[0].ComponentType, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS);
  EXPECT_EQ(Lines[0].Elem, 1u);
  EXPECT_EQ(Types(Lines[0].Controls), (std::vector<uint32_t>{MIXERCONTROL_CONTROLTYPE_VOLUME,
                                                             MIXERCONTROL_CONTROLTYPE_MUTE}));
  EXPECT_TRUE(Lines[0].Sources.empty());
  EXPECT_EQ(Lines[1].ComponentType, MIXERLINE_COMPONENTTYPE_DST_WAVEIN);
  EXPECT_TRUE(Lines[1].Capture);
  EXPECT_TRUE(Lines[1].Controls[0].Capture);
}

TEST(AlsaLayout, SoundCardWithManyElements) {
  // Has a volume but no switch. It becomes a bass control of the speakers line and not a source.
  TAlsaElemCaps Bass{"Bass", true, false, false, false};
  TAlsaElemCaps Iec{"IEC958", false, true, false, false};
  TAlsaElemCaps Both{"Mic", true, true, true, true};
  const auto Lines =
      PlanAlsaLines({Play("Front"), Play("Headphone"), Play("PCM"), Both, Play("Line"),
                     Play("Beep"), Bass, Iec, Play("Loopback"), Rec("Input Source"), Play("CD")});
  ASSERT_EQ(Lines.size(), 3u);
  // PCM comes before Headphone and Front in the speakers order.
  EXPECT_EQ(Lines[0].Elem, 2u);
  EXPECT_EQ(Types(Lines[0].Controls),
            (std::vector<uint32_t>{MIXERCONTROL_CONTROLTYPE_VOLUME, MIXERCONTROL_CONTROLTYPE_MUTE,
                                   MIXERCONTROL_CONTROLTYPE_BASS}));
  std::vector<uint32_t> Sources;
  for (const auto& S : Lines[0].Sources) Sources.push_back(S.ComponentType);
  // Sources keep the input order: Front, Mic, Line, Beep, IEC958, Loopback, CD. PCM is the
  // speakers line itself, Headphone a destination, Bass a control, and Input Source cannot play.
  // Front and Loopback have no type of their own and come out as undefined.
  EXPECT_EQ(Sources,
            (std::vector<uint32_t>{
                MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE,
                MIXERLINE_COMPONENTTYPE_SRC_LINE, MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER,
                MIXERLINE_COMPONENTTYPE_SRC_DIGITAL, MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED,
                MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC}));
  // Source 4 is IEC958, which has a switch and no volume.
  EXPECT_EQ(Types(Lines[0].Sources[4].Controls),
            std::vector<uint32_t>{MIXERCONTROL_CONTROLTYPE_MUTE});
  EXPECT_EQ(Lines[1].ComponentType, MIXERLINE_COMPONENTTYPE_DST_HEADPHONES);
  EXPECT_EQ(Lines[1].Elem, 1u);
  // No element is called Capture: the first one that can capture.
  EXPECT_EQ(Lines[2].ComponentType, MIXERLINE_COMPONENTTYPE_DST_WAVEIN);
  // Mic, at index 3, both plays and captures, so it is a source above and the recording line here.
  // It wins over Input Source, which comes later.
  EXPECT_EQ(Lines[2].Elem, 3u);
}

TEST(AlsaLayout, FallbacksAndNothing) {
  auto Lines = PlanAlsaLines({Play("Headphone"), Play("Speaker")});
  ASSERT_EQ(Lines.size(), 2u);  // Speaker is preferred; Headphone is a destination of its own
  EXPECT_EQ(Lines[0].Elem, 1u);
  EXPECT_EQ(Lines[1].ComponentType, MIXERLINE_COMPONENTTYPE_DST_HEADPHONES);
  Lines = PlanAlsaLines({Play("Headphone")});
  ASSERT_EQ(Lines.size(), 1u);  // the only one serves as speakers
  EXPECT_EQ(Lines[0].ComponentType, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS);
  // A name with no place of its own still serves as speakers when nothing better exists.
  Lines = PlanAlsaLines({Play("Surround")});
  ASSERT_EQ(Lines.size(), 1u);
  EXPECT_EQ(Lines[0].ComponentType, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS);
  EXPECT_TRUE(PlanAlsaLines({}).empty());
}
