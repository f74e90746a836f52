/*
 * Tests how the settings dialog's skin controls act on the panel: the tick box, the folder button
 * and the corner choice. A skin is a folder holding BackGround.bmp, and the panel's width and
 * button positions show which look is in force.
 */
#include "DialogFixture.h"
#include "browser/plFileDialog.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>

namespace {

class SettingDialogSkin : public DialogFixture {
 protected:
  // Answers a test left in the queue must not reach the next test.
  ~SettingDialogSkin() override { ClearBrowseAnswers(); }

  // A skin folder inside the program's folder holding a 100 × 40 background.
  QString MakeSkin(const QString& Name) {
    const QString Path = Dir.path() + "/" + Name;
    QDir().mkpath(Path);
    QImage Background(100, 40, QImage::Format_RGB32);
    Background.fill(Qt::darkRed);
    Background.save(Path + "/BackGround.bmp", "BMP");
    return Path;
  }
  // The answer is queued before the click, because the click itself asks for the folder.
  void Browse(const QString& Folder, bool Accept = true) {
    QueueBrowseAnswer({.Inspect = {}, .Geometry = {}, .Select = Folder, .Accept = Accept});
    Dialog->Button1->click();
  }
};

TEST_F(SettingDialogSkin, FirstShowingWithUseSkinAppliesTheSkinAgain) {
  QDir().mkpath(Dir.path() + "/empty");
  WriteIni("UseSkin=1\nSkinDir=" + Dir.path() + "/empty/");
  CreateBoth();
  ASSERT_FALSE(Panel->SkinLoaded);  // the folder holds no bitmap
  ShowDialog();
  EXPECT_TRUE(Dialog->CheckBox_UseSkin->isChecked());
  EXPECT_TRUE(Panel->SkinLoaded);
}

TEST_F(SettingDialogSkin, CornerChoiceRelaysOnlyTheBuiltInLook) {
  WriteIni("WindowPos=0");
  CreateBoth();
  // Moved by hand to a place neither layout uses, so that a new layout shows: 236 for the right
  // corner, 8 for the left.
  Panel->Button_Exit->move(0, 56);
  ShowDialog();
  EXPECT_EQ(Dialog->RadioGroup_WindowPos->ItemIndex(), 1);
  EXPECT_EQ(Panel->Button_Exit->x(), 236);  // its handler ran and re-laid the right corner
  Dialog->RadioGroup_WindowPos->Item(0)->click();
  EXPECT_TRUE(Panel->Settings.WindowPos);
  EXPECT_EQ(Panel->Button_Exit->x(), 8);

  // Only the flag is set, no bitmap is loaded. A new layout would put the button back at 236, so 8
  // proves that none ran.
  Panel->SkinLoaded = true;  // a skin's bitmaps keep their own layout
  Dialog->RadioGroup_WindowPos->Item(1)->click();
  EXPECT_FALSE(Panel->Settings.WindowPos);
  EXPECT_EQ(Panel->Button_Exit->x(), 8);
}

TEST_F(SettingDialogSkin, BrowsingStoresTheFolderAndAppliesItOnlyWhenTheBoxIsTicked) {
  const QString Red = MakeSkin("red");
  CreateBoth();
  ShowDialog();
  Browse(Red);
  EXPECT_EQ(Dialog->plBrowseFolder1->RootDir, ProgramDir());
  EXPECT_EQ(Panel->Settings.SkinDir, Red + "/");
  EXPECT_FALSE(Panel->SkinLoaded);
  // 256 is the built-in width; the skin's is 100, from its bitmap.
  EXPECT_EQ(Panel->PanelWidth, 256);

  Dialog->CheckBox_UseSkin->click();
  EXPECT_TRUE(Panel->Settings.UseSkin);
  EXPECT_TRUE(Panel->SkinLoaded);
  EXPECT_EQ(Panel->PanelWidth, 100);

  QDir().mkpath(Dir.path() + "/plain");
  Browse(Dir.path() + "/plain");  // ticked: applied at once, and it holds no bitmap
  EXPECT_EQ(Panel->Settings.SkinDir, Dir.path() + "/plain/");
  EXPECT_FALSE(Panel->SkinLoaded);

  // A cancelled choice leaves the stored folder alone.
  Browse(Red, false);
  EXPECT_EQ(Panel->Settings.SkinDir, Dir.path() + "/plain/");

  Dialog->CheckBox_UseSkin->click();
  EXPECT_FALSE(Panel->Settings.UseSkin);
  EXPECT_EQ(Panel->PanelWidth, 256);
  // Zero left means that each click on the button used up its answer.
  EXPECT_EQ(PendingBrowseAnswers(), 0);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

}  // namespace
