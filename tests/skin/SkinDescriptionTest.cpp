/*
 * Checks how a skin's Setting.ini is turned into a TSkinDescription, and how a colour text is
 * decoded. ReadSkinDescription takes the look in force as its second argument, and what the file
 * is silent about comes from one of two sources. Positions, sizes, faces and the caption carry
 * over from that look, while the exit button, bold flags and colours go back to fixed defaults.
 * The fixture writes the file and supplies a look whose values differ from those defaults, so the
 * two sources can be told apart.
 */
#include "app/SkinDescription.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SkinColor, SixHexDigitsRedFirstAndWhiteForAnythingElse) {
  struct {
    const char* Text;
    QRgb Rgb;
  } Cases[] = {
      {"FF0000", 0xFF0000},    {"ff0000", 0xFF0000},
      {"0000FF", 0x0000FF},    {"12aB3c", 0x12AB3C},
      {"ff", 0x0000FF},                                       // short text: the low bytes
      {"1FF0000", 0xFF0000},   {"00000000FF0000", 0xFF0000},  // bits above 23 dropped, zeros lead
      {"$FF0000", 0xFFFFFF},   {"0xFF0000", 0xFFFFFF},        // no prefix is accepted
      {"red", 0xFFFFFF},       {"", 0xFFFFFF},
      {"FF 00 00", 0xFFFFFF},  {"-1", 0xFFFFFF},
      {"1FFFFFFFF", 0xFFFFFF},  // more than 32 bits is no number
  };
  // rgb() carries the alpha in its top byte, so opaque red is 0xFFFF0000; the mask leaves 0xFF0000
  // to compare with the table.
  for (const auto& Case : Cases)
    EXPECT_EQ(DecodeSkinColor(QString::fromLatin1(Case.Text)).rgb() & 0xFFFFFF, Case.Rgb)
        << Case.Text;
}

class SkinDescriptionFile : public ::testing::Test {
 protected:
  // Replaces the whole file and puts the section header in front of Keys. File is closed when the
  // function returns, so the content is on disk before a caller reads it.
  QString Write(const char* Keys) {
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(QByteArray("[Setting]\r\n") + Keys);
    return Path;
  }
  // A look in force that differs from every fixed default.
  static TSkinDescription InForce() {
    TSkinDescription D;
    D.ExitButton = true;
    // Only this position is moved. The others keep their TPanelLayout defaults, which the check of
    // Str_Mute_Y relies on.
    D.Layout.Meter_X = 500;
    // Size and face differ from label to label, so a value carried over to the wrong label is
    // noticed.
    D.Vol = {20, QStringLiteral("Face A"), true, Qt::red};
    D.VolVal = {21, QStringLiteral("Face B"), true, Qt::green};
    D.Mute = {22, QStringLiteral("Face C"), true, Qt::blue};
    D.VolCaption = QStringLiteral("Caption A");
    return D;
  }
  QTemporaryDir Dir;
  // Path is built from Dir, so Dir has to be declared before it.
  QString Path = Dir.path() + QStringLiteral("/Setting.ini");
};

TEST_F(SkinDescriptionFile, SilentOrMissingFileKeepsTheLookButNotTheFixedDefaults) {
  // A missing file and a file without any known key must give the same result.
  for (bool Exists : {false, true}) {
    const QString File =
        Exists ? Write("Unrelated=1\r\n") : Dir.path() + QStringLiteral("/none.ini");
    const TSkinDescription D = ReadSkinDescription(File, InForce());
    EXPECT_FALSE(D.ExitButton);
    EXPECT_EQ(D.Layout.Meter_X, 500);
    EXPECT_EQ(D.Layout.Str_Mute_Y, TPanelLayout{}.Str_Mute_Y);
    EXPECT_EQ(D.VolCaption, QStringLiteral("Caption A"));
    const TSkinText* Texts[] = {&D.Vol, &D.VolVal, &D.Mute};
    // Has to be a named object: OldTexts points into it for the rest of the loop body.
    const TSkinDescription Old = InForce();
    const TSkinText* OldTexts[] = {&Old.Vol, &Old.VolVal, &Old.Mute};
    for (int I = 0; I < 3; ++I) {
      EXPECT_EQ(Texts[I]->Size, OldTexts[I]->Size);
      EXPECT_EQ(Texts[I]->Face, OldTexts[I]->Face);
      EXPECT_FALSE(Texts[I]->Bold);
      EXPECT_EQ(Texts[I]->Color, QColor(Qt::white));
    }
  }
}

TEST_F(SkinDescriptionFile, EveryKeyReachesItsOwnField) {
  // The positions are numbered 1 to 16 and the sizes 31 to 33, so two swapped keys can't go
  // unnoticed. ExitButton=7 and Str_Mute_Font_Bold=-1 show that any number but 0 sets a flag.
  // Those results can't be left over from InForce(), because a key that isn't read gives false.
  Write(
      "ExitButton=7\r\n"
      "ExitButton_X=1\r\nExitButton_Y=2\r\nMeter_Min_X=3\r\nMeter_Min_Y=4\r\n"
      "Meter_X=5\r\nMeter_Y=6\r\nMeter_Max_X=7\r\nMeter_Max_Y=8\r\n"
      "Str_Vol_X=9\r\nStr_Vol_Y=10\r\nStr_VolVal_X=11\r\nStr_VolVal_Y=12\r\n"
      "Str_Mute_X=13\r\nStr_Mute_Y=14\r\nCheck_Mute_X=15\r\nCheck_Mute_Y=16\r\n"
      "Str_Vol_Size=31\r\nStr_Vol_Font=Vol Face\r\nStr_Vol_Font_Bold=1\r\n"
      "Str_Vol_Caption=音量\r\nStr_Vol_Color=010203\r\n"
      "Str_VolVal_Size=32\r\nStr_VolVal_Font=Val Face\r\nStr_VolVal_Font_Bold=0\r\n"
      "Str_VolVal_Color=040506\r\n"
      "Str_Mute_Size=33\r\nStr_Mute_Font=Mute Face\r\nStr_Mute_Font_Bold=-1\r\n"
      "Str_Mute_Color=070809\r\n");
  const TSkinDescription D = ReadSkinDescription(Path, InForce());
  const TPanelLayout& L = D.Layout;
  EXPECT_TRUE(D.ExitButton);
  const int32_t Got[] = {L.ExitButton_X, L.ExitButton_Y, L.Meter_Min_X,  L.Meter_Min_Y,
                         L.Meter_X,      L.Meter_Y,      L.Meter_Max_X,  L.Meter_Max_Y,
                         L.Str_Vol_X,    L.Str_Vol_Y,    L.Str_VolVal_X, L.Str_VolVal_Y,
                         L.Str_Mute_X,   L.Str_Mute_Y,   L.Check_Mute_X, L.Check_Mute_Y};
  for (int I = 0; I < 16; ++I) EXPECT_EQ(Got[I], I + 1) << "key " << I;
  EXPECT_EQ(D.VolCaption, QStringLiteral("音量"));
  struct {
    const TSkinText& Text;
    int Size;
    const char* Face;
    bool Bold;
    QRgb Rgb;
  } Labels[] = {{D.Vol, 31, "Vol Face", true, 0x010203},
                {D.VolVal, 32, "Val Face", false, 0x040506},
                {D.Mute, 33, "Mute Face", true, 0x070809}};
  for (const auto& Label : Labels) {
    EXPECT_EQ(Label.Text.Size, Label.Size);
    EXPECT_EQ(Label.Text.Face, QString::fromLatin1(Label.Face));
    EXPECT_EQ(Label.Text.Bold, Label.Bold) << Label.Face;
    EXPECT_EQ(Label.Text.Color.rgb() & 0xFFFFFF, Label.Rgb) << Label.Face;
  }
}

TEST_F(SkinDescriptionFile, PositionsStayWithinTheXCoordinateRange) {
  // Values are clamped to signed 16 bits, not wrapped or rejected: 32768 becomes 32767 and -32769
  // becomes -32768. The limits 32767 and -32768 themselves pass unchanged.
  Write(
      "Meter_X=2147483647\r\nMeter_Y=-2147483648\r\nMeter_Max_X=32767\r\n"
      "Meter_Max_Y=-32768\r\nStr_Vol_X=32768\r\nStr_Vol_Y=-32769\r\n");
  const TPanelLayout L = ReadSkinDescription(Path, InForce()).Layout;
  EXPECT_EQ(std::vector<int32_t>(
                {L.Meter_X, L.Meter_Y, L.Meter_Max_X, L.Meter_Max_Y, L.Str_Vol_X, L.Str_Vol_Y}),
            std::vector<int32_t>({32767, -32768, 32767, -32768, 32767, -32768}));
}

TEST_F(SkinDescriptionFile, ANumberThatDoesNotParseTakesTheDefault) {
  // A bad number counts as a silent key, with the same two sources. "12px" is not cut down to 12:
  // Meter_X stays at 500 and the size at 20, both from InForce(). The bold flag and the exit
  // button turn false although InForce() has them true.
  Write("Meter_X=12px\r\nStr_Vol_Size=big\r\nStr_VolVal_Font_Bold=yes\r\nExitButton=on\r\n");
  const TSkinDescription D = ReadSkinDescription(Path, InForce());
  EXPECT_EQ(D.Layout.Meter_X, 500);
  EXPECT_EQ(D.Vol.Size, 20);
  EXPECT_FALSE(D.VolVal.Bold);
  EXPECT_FALSE(D.ExitButton);
}

}  // namespace
