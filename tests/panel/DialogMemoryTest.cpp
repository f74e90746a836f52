// The settings dialog is destroyed when it closes and made anew when asked
// for; the new one opens as the closed one would have opened again.
#include "browser/plFileDialog.h"
#include "common/PanelFixture.h"
#include "dialog/Unit_Setting.h"
#include "program/ProgramForms.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QPushButton>

namespace {

class DialogMemory : public PanelFixture {
 protected:
  ~DialogMemory() override { ClearBrowseAnswers(); }

  // The panel handed to the forms' owner, as the program runs them.
  TForm_murelMain& StartForms() {
    Create();
    Forms = std::make_unique<TProgramForms>(std::move(Panel));
    return Forms->Panel();
  }
  TForm_Setting& Open() {
    Forms->Panel().Popup_SettingClick();
    QCoreApplication::processEvents();
    return *Forms->Panel().Form_Setting;
  }
  // Closed with OK or its close button, and gone once the loop has run.
  void Close(bool ByOK) {
    QPointer<TForm_Setting> Dialog = Forms->Panel().Form_Setting;
    if (ByOK)
      Dialog->Button_OK->click();
    else
      Dialog->close();
    QCoreApplication::processEvents();
    ASSERT_FALSE(Dialog);
  }
  // Where 参照 opens the browser.
  QRect BrowserOpens(TForm_Setting& Dialog) {
    QRect Seen;
    QueueBrowseAnswer({.Inspect = [&](QDialog* D) { Seen = QRect(D->pos(), D->size()); },
                       .Geometry = {},
                       .Select = {},
                       .Accept = false});
    Dialog.Button1->click();
    return Seen;
  }

  // Destroyed before the fixture's panel and fakes.
  std::unique_ptr<TProgramForms> Forms;
};

TEST_F(DialogMemory, TheBrowserOpensWhereTheUserLeftItWhateverDialogOpensIt) {
  StartForms();
  const QRect Moved(300, 200, 520, 430);
  QueueBrowseAnswer({.Inspect = {}, .Geometry = Moved, .Select = {}, .Accept = false});
  Open().Button1->click();
  for (const bool ByOK : {true, false}) {
    SCOPED_TRACE(ByOK ? "closed with OK" : "closed by its button");
    Close(ByOK);
    EXPECT_EQ(BrowserOpens(Open()), Moved);
  }
  EXPECT_EQ(PendingBrowseAnswers(), 0);
}

// A skin box ticked at the first showing applies the skin again (here: a
// report of its unreadable background); at later showings it is ticked
// already. A setting changed while the dialog was closed reaches its
// control all the same.
TEST_F(DialogMemory, LaterShowingsRunOnlyTheHandlersOfSettingsChangedMeanwhile) {
  Driver.AddUsualDevice();
  const QString Skin = Dir.path() + "/broken/";
  QDir().mkpath(Skin);
  QFile Garbage(Skin + "BackGround.bmp");
  ASSERT_TRUE(Garbage.open(QIODevice::WriteOnly));
  Garbage.write("BM not really a bitmap");
  Garbage.close();
  WriteIni("UseSkin=1\nSkinDir=" + Skin);
  TForm_murelMain& P = StartForms();
  // At start the report is quiet; from the dialog it is a box.
  ASSERT_EQ(Quiet.size(), 1);
  ASSERT_TRUE(Errors.isEmpty());
  Open();
  EXPECT_EQ(Errors.size(), 1);
  for (const bool ByOK : {true, false}) {
    SCOPED_TRACE(ByOK ? "closed with OK" : "closed by its button");
    Close(ByOK);
    P.PopUp_AlwaysShowClick();
    TForm_Setting& Dialog = Open();
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Dialog.CheckBox_UseSkin->isChecked());
    EXPECT_EQ(Dialog.CheckBox_AlwaysShow->isChecked(), P.PopUp_AlwaysShow->isChecked());
  }
}

}  // namespace
