/*
 * Checks what the configuration reader makes of a file: which texts count as integers, and what a
 * lookup by section and key returns. The reading tests put raw bytes into a temporary folder, load
 * them with TIniFile and ask with a default. Getting that default back means that the key was not
 * found or that its text could not be converted.
 */
#include "IniTestFiles.h"
#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The result must fit in 32 bits, and an empty optional marks a refusal, so that 0 or -1 stay
// usable as values. Decimal 2147483648 is one past INT_MAX and is refused, while $FFFFFFFF is
// taken as a bit pattern and gives -1.
TEST(ParseIniInteger, AcceptsDecimalAndBothHexFormsOnly) {
  const struct {
    const char* Text;
    std::optional<int32_t> Value;
  } Cases[] = {
      {"250", 250},
      {"-5", -5},
      {"+7", 7},
      {"0x1F4", 500},
      {"0X1f4", 500},
      {"$1F4", 500},
      {"-$10", -16},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", {}},
      {"4294967295", {}},
      {"$FFFFFFFF", -1},
      {"$100000000", {}},
      {"", {}},
      {"abc", {}},
      {"12a", {}},
      {"1.5", {}},
      {"$", {}},
      {"0x", {}},
      {"-", {}},
      {"\xEF\xBC\x91", {}},  // "１"
  };
  for (const auto& C : Cases)
    EXPECT_EQ(ParseIniInteger(QString::fromUtf8(C.Text)), C.Value) << C.Text;
}

TEST(IniFileRead, ValueForms) {
  TIniFolder F;
  WriteBytes(F.Path,
             "key0=before any section\n"
             "[Other]\n"
             "Plain=in another section\n"
             "[ setting ]\n"
             "  Plain  =  two words  \t\n"
             "Double=\"  quoted  \"\n"
             "Single='x'\n"
             "Mixed=\"x'\n"
             "Lone=\"\n"
             "Empty=\n"
             "dup=first\n"
             "DUP=second\n"
             "NoEquals\n"
             "Hex = \"0x1F4\"\n"
             "Bool2=2\n"
             "BoolText=yes\n"
             "[Setting]\n"
             "Late=from a second section of the same name\n");
  const TIniFile Ini(F.Path);
  const QString S = QStringLiteral("Setting");
  // No line of the file holds this text, so it shows that a key was not found; Empty is found and
  // gives an empty string instead.
  const QString D = QStringLiteral("<default>");
  EXPECT_EQ(Ini.ReadString(S, "plain", D), "two words");
  EXPECT_EQ(Ini.ReadString(S, "Double", D), "  quoted  ");
  EXPECT_EQ(Ini.ReadString(S, "Single", D), "x");
  // Quotes come off only as a matching pair, and a single one is not its own partner.
  EXPECT_EQ(Ini.ReadString(S, "Mixed", D), "\"x'");
  EXPECT_EQ(Ini.ReadString(S, "Lone", D), "\"");
  EXPECT_EQ(Ini.ReadString(S, "Empty", D), "");
  // The first of two equal keys wins, and likewise only the first section of a name is searched,
  // which is why Late is not found below.
  EXPECT_EQ(Ini.ReadString(S, "Dup", D), "first");
  EXPECT_EQ(Ini.ReadString(S, "key0", D), D);
  EXPECT_EQ(Ini.ReadString(S, "NoEquals", D), D);
  EXPECT_EQ(Ini.ReadString(S, "Late", D), D);
  EXPECT_EQ(Ini.ReadString("Missing", "Plain", D), D);
  EXPECT_EQ(Ini.ReadString("other", "PLAIN", D), "in another section");
  EXPECT_EQ(Ini.ReadInteger(S, "Hex", 7), 500);
  EXPECT_EQ(Ini.ReadInteger(S, "Plain", 7), 7);
  EXPECT_EQ(Ini.ReadInteger(S, "Empty", 7), 7);
  EXPECT_TRUE(Ini.ReadBool(S, "Bool2", false));
  // A bool is read as a number, and any text that is none gives the default, so the same key is
  // asked with both defaults.
  EXPECT_FALSE(Ini.ReadBool(S, "BoolText", false));
  EXPECT_TRUE(Ini.ReadBool(S, "BoolText", true));
}

// The limit counts QString's UTF-16 units and not the file's bytes: 2046 letters and the first
// kanji make 2047, though that kanji alone takes three bytes in UTF-8.
TEST(IniFileRead, StringsAreCutTo2047Characters) {
  TIniFolder F;
  const QString Long = QString(2046, u'a') + QStringLiteral("漢字") + QString(100, u'b');
  WriteBytes(F.Path, "[Setting]\nDir=" + Long.toUtf8() + "\n");
  const QString Value = TIniFile(F.Path).ReadString("Setting", "Dir", {});
  EXPECT_EQ(Value.size(), 2047);
  EXPECT_EQ(Value, Long.left(2047));
}

// A mark left on the first line would hide the section, and a CR left on the second would end up
// in the path.
TEST(IniFileRead, CrlfFileAndByteOrderMark) {
  TIniFolder F;
  WriteBytes(F.Path, "\xEF\xBB\xBF[Setting]\r\nSkinDir=/tmp/skins/\r\n");
  EXPECT_EQ(TIniFile(F.Path).ReadString("Setting", "SkinDir", {}), "/tmp/skins/");
}

TEST(IniFileRead, MissingFileGivesDefaults) {
  TIniFolder F;
  const TIniFile Ini(F.Path);
  EXPECT_EQ(Ini.ReadString("Setting", "SkinDir", "d"), "d");
  EXPECT_EQ(Ini.ReadInteger("Setting", "Left", -3), -3);
  // Reading must not create the file.
  EXPECT_FALSE(QFile::exists(F.Path));
}

}  // namespace
