/*
 * Checks the free functions that translate raw mixer data: flag bits to a set, fixed-size name
 * fields to strings, and result codes to messages or exceptions.
 */
#include "mixer/Mixers.h"

#include <gtest/gtest.h>

#include <cstring>

// The second value is the exact complement of the first: 29 foreign bits set and none of them may
// show up.
TEST(MixerTypes, FlagsKeepOnlyTheThreeKnownBits) {
  EXPECT_EQ(CtrlFlagsOf(0x80000003), (TMixerCtrlFlags{cfDisabled, cfMultiple, cfUniform}));
  EXPECT_EQ(CtrlFlagsOf(0x7FFFFFFC), TMixerCtrlFlags{});
}

TEST(MixerNames, FieldWithoutNulYieldsAllBytesLessACutCharacter) {
  const std::string A63(63, 'a');
  struct Case {
    std::string Field;  // exactly 64 bytes, no NUL
    std::string Expected;
  } Cases[] = {
      {A63 + "b", A63 + "b"},
      {A63 + "\xE3", A63},  // lone lead byte of a 3-byte character
      {std::string(62, 'a') + "\xE3\x81", std::string(62, 'a')},  // two of its three bytes
      {std::string(61, 'a') + "\xE3\x81\x82", std::string(61, 'a') + "あ"},  // complete
      {std::string(62, 'a') + "\xC3\xA9", std::string(62, 'a') + "é"},
  };
  for (const Case& C : Cases) {
    ASSERT_EQ(C.Field.size(), 64u);
    EXPECT_EQ(MixerFieldName(C.Field.data(), 64), C.Expected);
  }
  // Here a NUL comes early, so the name ends there and the bytes behind it are ignored.
  const char Short[16] = "Vol\0junk";
  EXPECT_EQ(MixerFieldName(Short, sizeof Short), "Vol");
}

TEST(MixerErrors, MessagesByCode) {
  EXPECT_EQ(MixerErrorText(2), "デバイスIDは不正です");
  EXPECT_EQ(MixerErrorText(6), "デバイスドライバがありません");
  EXPECT_EQ(MixerErrorText(11), "無効なパラメータです");
  EXPECT_EQ(MixerErrorText(1025), "無効なコントロールです");
  EXPECT_EQ(MixerErrorText(1026), "不明なエラー:1026");
  // The code is printed as an unsigned decimal, so all bits set doesn't read -1.
  EXPECT_EQ(MixerErrorText(0xFFFFFFFF), "不明なエラー:4294967295");
}

// The second argument decides what a failure does: false returns false, true throws.
TEST(MixerErrors, CheckMixerResult) {
  EXPECT_TRUE(CheckMixerResult(0, true, nullptr));
  EXPECT_FALSE(CheckMixerResult(5, false, nullptr));
  try {
    CheckMixerResult(1026, true, nullptr);
    FAIL();
  } catch (const EMixerError& E) {
    EXPECT_STREQ(E.what(), "不明なエラー:1026");
    EXPECT_EQ(E.ErrorCode, 1026u);
    EXPECT_EQ(E.Ctrl, nullptr);
  }
  TMixerControl Control{};
  std::strcpy(Control.szName, "Master Volume");
  TMixerCtrl Named(Control, {});
  // A control with an empty name still adds its brackets to the message, while a null control adds
  // nothing.
  TMixerCtrl Unnamed(Control, {moNoControlName});
  for (auto [Ctrl, Expected] : {std::pair{&Named, "無効なハンドルです(Master Volume)"},
                                std::pair{&Unnamed, "無効なハンドルです()"}}) {
    try {
      CheckMixerResult(5, true, Ctrl);
      FAIL();
    } catch (const EMixerError& E) {
      EXPECT_STREQ(E.what(), Expected);
      EXPECT_EQ(E.Ctrl, Ctrl);
    }
  }
}
