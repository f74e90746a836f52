// The English translation: when it applies, that it covers every text the
// user reads (menu, dialog, folder browser, error messages) with working
// accelerators and a dialog layout that holds the longer texts, and that
// without it every text is the original Japanese, byte for byte.
#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QMenu>
#include <QTranslator>

#include "browser/BrowseDialog.h"
#include "dialog/DialogFixture.h"
#include "mixer/Mixers.h"
#include "settings/IniFile.h"
#include "support/Translation.h"

namespace {

// LANGUAGE outranks the locale: ja_JP with "en_GB:ja" is English, en_US with "ja:en" is not. The C
// locale is the exception, since there LANGUAGE has no say. A list of nothing but separators,
// "::", counts as no list, so the locale decides again.
TEST(Translation, EnglishOnlyOutsideJapaneseAndTheCLocale) {
  struct {
    const char* Locale;
    const char* Language;
    bool English;
  } const Cases[] = {
      {"en_US.UTF-8", "", true},
      {"de_DE.UTF-8", "", true},
      {"ja_JP.UTF-8", "", false},
      {"ja_JP", "", false},
      {"C", "", false},
      {"POSIX", "", false},
      {"C.UTF-8", "", false},
      {"", "", false},
      {"en_US.UTF-8", "ja:en", false},  // the first UI language decides
      {"ja_JP.UTF-8", "en_GB:ja", true},
      {"C", "en", false},  // the C locale ignores LANGUAGE
      {"en_US.UTF-8", "::", true},
  };
  // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the streamed pair
  // names the row that failed.
  for (const auto& C : Cases)
    EXPECT_EQ(WantsEnglish(QString::fromLatin1(C.Locale), QString::fromLatin1(C.Language)),
              C.English)
        << C.Locale << " LANGUAGE=" << C.Language;
}

// Every text a window shows: its title, labels, buttons and group titles.
QStringList Texts(QWidget* Window) {
  // findChildren searches the whole tree, so texts inside the group boxes are collected too, and a
  // text used twice is listed twice.
  QStringList List{Window->windowTitle()};
  for (QLabel* Label : Window->findChildren<QLabel*>()) List << Label->text();
  for (QAbstractButton* Button : Window->findChildren<QAbstractButton*>()) List << Button->text();
  for (QGroupBox* Box : Window->findChildren<QGroupBox*>()) List << Box->title();
  // Only empty texts go. A label holding two blanks stays, which is why the expected Japanese list
  // contains "  ".
  List.removeAll(QString());
  // findChildren follows the object tree, not the reading order, so the list is sorted; whoever
  // compares against it has to sort the expected list as well.
  List.sort();
  return List;
}

// Keeps the menu's own order, unlike Texts(), because the tests address the entries by position.
QStringList MenuTexts(QMenu* Menu) {
  QStringList List;
  for (QAction* Action : Menu->actions())
    if (!Action->isSeparator()) List << Action->text();
  return List;
}

// Kana, kanji, Japanese punctuation and full-width forms all lie at U+3000 or above. The arrows ↑↓
// (U+2191, U+2193) lie below, so a translated text may keep them.
bool HasJapanese(const QString& Text) {
  for (QChar C : Text)
    if (C.unicode() >= 0x3000) return true;
  return false;
}

// The Japanese texts are the ones in the source, so a test that never calls English() sees them
// unchanged.
class TranslatedTexts : public DialogFixture {
 protected:
  // Both tests that use this call it before the forms are created, so a text looked up during
  // construction already passes through the translator.
  void English() {
    ASSERT_TRUE(Translator.load(EnglishTranslationFile()));
    QCoreApplication::installTranslator(&Translator);
  }
  // The application outlives the test, so the translator must be taken out or later tests would
  // read English. In a test that never installed it, removeTranslator merely returns false.
  ~TranslatedTexts() override { QCoreApplication::removeTranslator(&Translator); }

  // The application keeps only a pointer to it, so it has to live as long as it is installed.
  QTranslator Translator;
};

TEST_F(TranslatedTexts, WithoutTheTranslationEveryTextIsTheOriginalJapanese) {
  // 300 is shown as [0.3秒], so the label is checked together with a converted number; the other
  // time is left unset and reads [0.0秒].
  WriteIni("ShowCount=300");
  CreateBoth();
  ShowDialog();
  EXPECT_EQ(MenuTexts(Panel->PopupMenu1), QStringList({"常に表示(&V)", "設定(&S)", "Exit"}));
  QStringList Dialog = {"設定",
                        "通常モード",
                        "表示するまでの時間",
                        "[0.3秒]",
                        "非表示までの時間",
                        "[0.0秒]",
                        "表示位置",
                        "左上",
                        "右上",
                        "Ctrlキーが押されている時だけ操作する",
                        "他のスキンを使用する",
                        "参照",
                        "常に表示する",
                        "  ",
                        "非表示モード",
                        "使用するキー",
                        "Ctrl",
                        "+ Shift",
                        "+ Alt",
                        "音量が１変化する距離(Pixel)",
                        "10",
                        "ボリュームだけ表示する",
                        "+ ↑↓キーでも調節可",
                        "+ Mキーでミュート",
                        "カーソル移動",
                        "左移動 : 音量小　右移動 : 音量大",
                        "左移動 : 音量大　右移動 : 音量小",
                        "上移動 : 音量小　下移動 : 音量大",
                        "上移動 : 音量大　下移動 : 音量小",
                        "OK"};
  // Written above in reading order for the maintainer, sorted here to match Texts().
  Dialog.sort();
  // The local list hides the fixture's member of the same name, hence this->.
  EXPECT_EQ(Texts(this->Dialog.get()), Dialog);
  TBrowseDialog Browse(nullptr, Dir.path(), false, true);
  EXPECT_EQ(Texts(&Browse), QStringList({"OK", "キャンセル", "フォルダの参照"}));

  // EXPECT_STREQ compares the bytes of what(), so the encoding of the message is checked along
  // with its wording.
  EXPECT_STREQ(EIniWriteError(QStringLiteral("/x/murel.ini")).what(),
               "/x/murel.ini に書き込めません");
  // One code with a text of its own and one without, which falls back to the general message
  // carrying the number.
  EXPECT_EQ(MixerErrorText(MMSYSERR_NOMEM), "メモリを割り当てられないかメモリをロックできません");
  EXPECT_EQ(MixerErrorText(99), "不明なエラー:99");
}

TEST_F(TranslatedTexts, WithTheTranslationNoJapaneseIsLeftAndAcceleratorsStay) {
  English();
  WriteIni("ShowCount=300");
  CreateBoth();
  ShowDialog();
  const QStringList Menu = MenuTexts(Panel->PopupMenu1);
  // The entries are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(Menu.size(), 3);
  EXPECT_EQ(QKeySequence::mnemonic(Menu[0]), QKeySequence(Qt::ALT | Qt::Key_V))
      << Menu[0].toStdString();
  EXPECT_EQ(QKeySequence::mnemonic(Menu[1]), QKeySequence(Qt::ALT | Qt::Key_S))
      << Menu[1].toStdString();
  // The Japanese entry is plain "Exit" with no '&', and mnemonic() gives an empty sequence for
  // such a text; the translation has to add the accelerator.
  EXPECT_EQ(QKeySequence::mnemonic(Menu[2]), QKeySequence(Qt::ALT | Qt::Key_X))
      << Menu[2].toStdString();

  TBrowseDialog Browse(nullptr, Dir.path(), false, true);
  for (const QString& Text : Menu + Texts(Dialog.get()) + Texts(&Browse))
    EXPECT_FALSE(HasJapanese(Text)) << Text.toStdString();
  // The loop above would also accept an empty or wrong text, so a few are compared word for word.
  EXPECT_EQ(Dialog->windowTitle(), "Settings");
  EXPECT_EQ(Dialog->Label_ViewTime->text(), "[0.3 s]");

  EXPECT_STREQ(EIniWriteError(QStringLiteral("/x/murel.ini")).what(),
               "Cannot write to /x/murel.ini");
  EXPECT_EQ(MixerErrorText(MMSYSERR_NOMEM), "Cannot allocate or lock memory");
  EXPECT_EQ(MixerErrorText(99), "Unknown error: 99");
  // The skin error is composed only when a picture cannot be read, so a file with the right name
  // and useless content provokes it.
  Panel->Settings.SkinDir = Dir.path() + QStringLiteral("/");
  QFile Bad(Dir.filePath(QStringLiteral("BackGround.bmp")));
  ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
  Bad.write("not a bitmap");
  // Closed first, so that the content is on disk when LoadSkin reads it.
  Bad.close();
  Panel->LoadSkin();
  // last() needs a non-empty list, hence ASSERT. Only the beginning of the message is compared,
  // which leaves the rest of it free.
  ASSERT_FALSE(Errors.isEmpty());
  EXPECT_TRUE(Errors.last().startsWith("Cannot read ")) << Errors.last().toStdString();
}

// Each control inside its container, wide enough for its text, and clear of
// its siblings (the hidden-mode box stands on its group's edge by design).
void ExpectFits(QWidget* Window) {
  for (QWidget* Control : Window->findChildren<QWidget*>()) {
    // isVisibleTo ignores whether the window itself is on screen and skips only controls hidden
    // within it. A child that is a window has its geometry in screen coordinates, which cannot be
    // compared with a parent's rect.
    if (!Control->isVisibleTo(Window) || Control->isWindow()) continue;
    QWidget* Parent = Control->parentWidget();
    const std::string Name =
        Control->objectName().toStdString() + " " + Control->metaObject()->className();
    EXPECT_TRUE(Parent->rect().contains(Control->geometry())) << Name << " outside its container";
    // Check boxes are handled before the general button case, to which they would also belong:
    // their size hint includes the box beside the text, which the text's width alone would miss.
    if (qobject_cast<QLabel*>(Control) || qobject_cast<QCheckBox*>(Control)) {
      EXPECT_GE(Control->width(), Control->sizeHint().width()) << Name << " cuts its text";
    } else if (auto* Button = qobject_cast<QAbstractButton*>(Control)) {
      // A push button's size hint adds padding and may exceed what the text needs, so only the
      // text's own width is demanded.
      EXPECT_GE(Button->width(), Button->fontMetrics().horizontalAdvance(Button->text()))
          << Name << " cuts its text";
    }
    for (QWidget* Sibling : Parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (Sibling == Control || !Sibling->isVisibleTo(Window) || Sibling->isWindow()) continue;
      // Each pair is met twice, once from either side, so the exception has to look at both names.
      if (Control->objectName() == "CheckBox_HideMode" ||
          Sibling->objectName() == "CheckBox_HideMode")
        continue;
      // Rectangles that merely touch do not intersect, so controls may stand edge to edge.
      EXPECT_FALSE(Control->geometry().intersects(Sibling->geometry()))
          << Name << " overlaps " << Sibling->objectName().toStdString();
    }
  }
}

// Widths are measured in the font the test runs with, so another font can change the outcome with
// the same texts and layout.
TEST_F(TranslatedTexts, TheEnglishDialogHoldsItsTexts) {
  English();
  CreateBoth();
  ShowDialog();
  ExpectFits(Dialog.get());
}

}  // namespace
