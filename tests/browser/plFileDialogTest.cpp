/*
 * Runs the folder browser without a user: a test queues an answer and calls Execute, and the
 * answer inspects the open dialog, moves it, selects a folder and accepts or cancels. What the
 * inspector sees is mostly copied into locals and compared once Execute has returned. The fixture
 * supplies a temporary folder tree, a fake screen and a desktop folder outside the tree's root. An
 * answer has to be queued before the Execute that uses it, and none may be left when a test ends.
 */
#include "browser/plFileDialog.h"

#include "browser/BrowseDialog.h"
#include "fakes/FakePlatform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

QRect ChildRect(QDialog* D, const char* Name) {
  auto* W = D->findChild<QWidget*>(Name);
  // A missing child gives an empty rectangle, so the comparison fails instead of the test
  // crashing.
  return W ? W->geometry() : QRect();
}

// The path of the tree's top item: the root the dialog was given.
QString TreeRoot(QDialog* D) {
  auto* Tree = D->findChild<QTreeView*>(BrowseTreeName);
  if (!Tree) return {};
  // The view's root index is the parent of the top item and is not shown itself, so its first row
  // is asked.
  return QDir::cleanPath(Tree->model()
                             ->index(0, 0, Tree->rootIndex())
                             .data(QFileSystemModel::FilePathRole)
                             .toString());
}

// An answer for the next dialog: look at it, move or resize it, select a
// folder, press OK (or else Cancel).
TBrowseAnswer Answer(std::function<void(QDialog*)> Inspect, std::optional<QRect> Geometry = {},
                     QString Select = {}, bool Accept = false) {
  return {std::move(Inspect), Geometry, std::move(Select), Accept};
}
TBrowseAnswer Choose(const QString& Select, std::function<void(QDialog*)> Inspect = {}) {
  return Answer(std::move(Inspect), {}, Select, true);
}

class FolderBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Tmp.isValid());
    Root = Tmp.path() + "/root";
    Desk = Tmp.path() + "/Desk";
    for (const QString& Sub : {Root + "/A/A1", Root + "/B", Desk, Tmp.path() + "/config"})
      ASSERT_TRUE(QDir().mkpath(Sub));
    QFile File(Root + "/file.txt");
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    // The desktop of this test is a folder of its own.
    QFile Dirs(Tmp.path() + "/config/user-dirs.dirs");
    ASSERT_TRUE(Dirs.open(QIODevice::WriteOnly));
    // The XDG convention keeps the user's desktop folder in this file, so Desk stands in for the
    // real desktop during the test.
    Dirs.write(("XDG_DESKTOP_DIR=\"" + Desk + "\"\n").toUtf8());
    // Closed here so that the line is on disk before SpecialFolderPath looks the folder up.
    Dirs.close();
    OldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", (Tmp.path() + "/config").toUtf8());
    ASSERT_EQ(SpecialFolderPath(sfDesktop), Desk);

    Browser = new TplBrowseFolder(&Owner);
    // Leaves the choice of root to RootDir, over which sfDesktop would win.
    Browser->RootSpecialDir = sfNone;
    Browser->RootDir = Root;
  }
  void TearDown() override {
    qputenv("XDG_CONFIG_HOME", OldConfig);
    // An answer left over means that a dialog did not open as often as expected; it is then
    // dropped so that the next test does not get it.
    EXPECT_EQ(PendingBrowseAnswers(), 0);
    ClearBrowseAnswers();
  }

  // The order of the members matters: Owner is destroyed before Tmp and Desktop and takes Browser
  // with it, so the browser does not outlive its folders or its screen.
  TFakePlatform Desktop;  // a 1920 × 1080 screen
  QTemporaryDir Tmp;
  QString Root, Desk;
  QByteArray OldConfig;
  QWidget Owner;
  TplBrowseFolder* Browser = nullptr;  // owned by Owner
};

TEST_F(FolderBrowser, FirstRunIsCentredAtTheDefaultOrTheDialogsOwnLargerSize) {
  const QFont Normal = QApplication::font();
  // 0 keeps the normal font; 30 makes the dialog's own size larger than the default 371 × 311 in
  // both directions, which the ASSERT below makes sure of.
  for (int PointSize : {0, 30}) {
    SCOPED_TRACE(PointSize);
    if (PointSize) {
      QFont Large = Normal;
      Large.setPointSize(PointSize);
      QApplication::setFont(Large);
    }
    TplBrowseFolder B(&Owner);
    B.RootSpecialDir = sfNone;
    B.RootDir = Root;
    // Measured on a separate dialog under the font now set, because the size a dialog needs grows
    // with the font.
    const QSize Own = TBrowseDialog(nullptr, Root, false, true).size();
    if (PointSize) {
      ASSERT_TRUE(Own.width() > 371 && Own.height() > 311);
    }
    QPoint Pos;
    QSize Size;
    QRect Tree, OK, Cancel;
    QueueBrowseAnswer(Answer([&](QDialog* D) {
      Pos = D->pos();
      Size = D->size();
      Tree = ChildRect(D, BrowseTreeName);
      OK = ChildRect(D, BrowseOKName);
      Cancel = ChildRect(D, BrowseCancelName);
    }));
    EXPECT_FALSE(B.Execute());
    QApplication::setFont(Normal);

    // Width and height are decided separately, each the larger of the default and the needed size.
    const int W = std::max(371, Own.width()), H = std::max(311, Own.height());
    EXPECT_EQ(QSize(B.MinWidth(), B.MinHeight()), Own);
    EXPECT_EQ(Size, QSize(W, H));
    // Integer halves: a 371 × 311 dialog on the 1920 × 1080 screen sits at (774, 384).
    EXPECT_EQ(Pos, QPoint((1920 - W) / 2, (1080 - H) / 2));
    // The classic layout; button places are client coordinates of a
    // classic frame whose client area starts at (3, 22).
    EXPECT_EQ(Tree.width(), W - 32);
    // QRect::bottom() is the last row inside, hence the + 1. With 75 × 23 buttons in a 371 × 311
    // dialog the tree ends at 270, OK starts at (199, 275) and Cancel at (279, 275).
    EXPECT_EQ(Tree.bottom() + 1, H - OK.height() - 18);
    EXPECT_EQ(OK.topLeft(), QPoint(W - 2 * OK.width() - 25 + 3, H - OK.height() - 35 + 22));
    EXPECT_EQ(Cancel.topLeft(), QPoint(OK.x() + OK.width() + 5, OK.y()));
    EXPECT_LT(Tree.bottom(), OK.top());
    EXPECT_LE(Cancel.right(), W);
    // Taken back when it closed.
    EXPECT_EQ(QRect(B.FormLeft, B.FormTop, B.FormWidth(), B.FormHeight()), QRect(Pos, Size));
    EXPECT_TRUE(B.Directory().isEmpty());
    EXPECT_EQ(B.DialogHandle(), nullptr);
  }
}

// The first run is centred on the primary screen, wherever that sits.
TEST_F(FolderBrowser, FirstRunIsCentredOnThePrimaryScreen) {
  // The rectangles differ in height, 1024 and 1000, and centring goes by the first: a 371 × 311
  // dialog belongs at (2374, 556). The origin away from (0, 0) catches a position that leaves it
  // out.
  Desktop.SetScreen({1920, 200, 1280, 1024}, {1920, 200, 1280, 1000});
  QPoint Pos;
  QSize Size;
  QueueBrowseAnswer(Answer([&](QDialog* D) {
    Pos = D->pos();
    Size = D->size();
  }));
  EXPECT_FALSE(Browser->Execute());
  EXPECT_EQ(Pos, QPoint(1920 + (1280 - Size.width()) / 2, 200 + (1024 - Size.height()) / 2));
}

TEST_F(FolderBrowser, MovedAndResizedDialogReopensThereAfterCancel) {
  // Not accepted, so the run is cancelled: the selected folder is dropped, but the geometry is
  // still kept for the next run.
  QueueBrowseAnswer(Answer({}, QRect(100, 80, 500, 400), Root + "/B"));
  EXPECT_FALSE(Browser->Execute());
  EXPECT_TRUE(Browser->Directory().isEmpty());
  EXPECT_TRUE(Browser->DisplayName().isEmpty());
  EXPECT_EQ(QRect(Browser->FormLeft, Browser->FormTop, Browser->FormWidth(), Browser->FormHeight()),
            QRect(100, 80, 500, 400));

  QRect Seen, Tree;
  // This answer sets no geometry, so what it sees is what the browser itself restored.
  QueueBrowseAnswer(Answer([&](QDialog* D) {
    Seen = QRect(D->pos(), D->size());
    Tree = ChildRect(D, BrowseTreeName);
  }));
  EXPECT_FALSE(Browser->Execute());
  EXPECT_EQ(Seen, QRect(100, 80, 500, 400));
  EXPECT_EQ(Tree.width(), 500 - 32);
}

TEST_F(FolderBrowser, ChoosesAFolderStartingFromTheInitialSelection) {
  struct TCase {
    QString InitDir, Select, FirstSelected, Directory, DisplayName;
  };
  const TCase Cases[] = {
      {Root + "/A/A1", Root + "/B", Root + "/A/A1", Root + "/B", "B"},
      // The desktop lies outside the root: the root is selected, and chosen.
      {"", "", Root, Root, "root"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.InitDir.toStdString());
    QStringList Selected;
    Browser->InitDir = C.InitDir;
    Browser->OnSelectionChanged = [&](TplBrowseFolder* Sender, QWidget* Wnd, const QString& Dir,
                                      QString&, bool&) {
      EXPECT_EQ(Sender, Browser);
      EXPECT_EQ(Wnd, Browser->DialogHandle());
      EXPECT_NE(Wnd, nullptr);
      Selected << Dir;
    };
    QueueBrowseAnswer(Choose(C.Select));
    EXPECT_TRUE(Browser->Execute());
    EXPECT_EQ(Browser->Directory(), C.Directory);
    EXPECT_EQ(Browser->DisplayName(), C.DisplayName);
    ASSERT_FALSE(Selected.isEmpty());
    // Only the first report is the initial selection; the answer's own choice may add more after
    // it.
    EXPECT_EQ(Selected.first(), C.FirstSelected);
  }
}

TEST_F(FolderBrowser, NewDialogStyleKeepsItsOwnLayoutButCaptionAndOnShowApply) {
  Browser->Options = {bifReturnOnlyFSDirs, bifNewDialogStyle};
  Browser->Caption = "Skin";
  int Shown = 0;
  Browser->OnShow = [&](TplBrowseFolder* Sender) {
    EXPECT_EQ(Sender, Browser);
    ++Shown;
  };
  // Both flags start at the value that fails, so an inspector that never ran cannot pass.
  bool NewStyle = false, OurTree = true;
  QString Caption;
  QSize Size;
  QueueBrowseAnswer(Choose(Root + "/B", [&](QDialog* D) {
    NewStyle = qobject_cast<QFileDialog*>(D) != nullptr;
    OurTree = D->findChild<QWidget*>(BrowseTreeName) != nullptr;
    Caption = D->windowTitle();
    Size = D->size();
  }));
  EXPECT_TRUE(Browser->Execute());
  EXPECT_TRUE(NewStyle);
  EXPECT_FALSE(OurTree);
  EXPECT_EQ(Caption, "Skin");
  EXPECT_EQ(Shown, 1);
  EXPECT_EQ(Size, QSize(Browser->MinWidth(), Browser->MinHeight()));  // as it opened
  EXPECT_EQ(Browser->Directory(), Root + "/B");
  EXPECT_EQ(Browser->DisplayName(), "B");
}

TEST_F(FolderBrowser, RootFallsBackToTheDesktop) {
  struct TCase {
    TplBFSpecialDir Special;
    QString Dir, Expected;
  };
  const TCase Cases[] = {
      {sfDesktop, Root + "/A", Desk},  // a special folder wins over the path
      {sfNone, "", Desk},
      {sfNone, Root + "/file.txt", Desk},
      {sfNone, Root + "/missing", Desk},
      {sfPritners, "", Desk},  // no such folder here
      {sfNone, Root + "/A", Root + "/A"},
      {sfNone, Root + "/", Root},  // a folder path as the program's folder is given
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Dir.toStdString() + " special " + std::to_string(C.Special));
    Browser->RootSpecialDir = C.Special;
    Browser->RootDir = C.Dir;
    // Empty again in each round, so a dialog that did not open cannot pass with the previous root.
    QString Seen;
    QueueBrowseAnswer(Answer([&](QDialog* D) { Seen = TreeRoot(D); }));
    Browser->Execute();
    EXPECT_EQ(Seen, C.Expected);
  }
}

TEST_F(FolderBrowser, SizeSettersKeepTheMinimumAndWaitForTheRunToEnd) {
  struct TCase {
    bool Height;
    int Value, Expected;
  };
  for (const TCase& C : {TCase{true, 350, 350}, TCase{true, 200, 311}, TCase{false, 300, 371},
                         TCase{false, 400, 400}}) {
    TplBrowseFolder B(nullptr);
    C.Height ? B.SetFormHeight(C.Value) : B.SetFormWidth(C.Value);
    EXPECT_EQ(C.Height ? B.FormHeight() : B.FormWidth(), C.Expected) << C.Value;
  }

  // The handler asks for 900 × 900 while Execute is still running; the open dialog must not take
  // that size.
  Browser->OnShow = [&](TplBrowseFolder* B) {
    B->SetFormWidth(900);
    B->SetFormHeight(900);
  };
  QSize Size;
  QueueBrowseAnswer(Answer([&](QDialog* D) { Size = D->size(); }));
  Browser->Execute();
  EXPECT_LT(Size.width(), 900);
  EXPECT_LT(Size.height(), 900);
}

TEST_F(FolderBrowser, SelectionHandlerDecidesOKAndStatus) {
  Browser->Options = {bifReturnOnlyFSDirs, bifStatusText};
  // Only B is refused. For other folders the handler touches neither argument, which shows the
  // values it was given.
  Browser->OnSelectionChanged = [&](TplBrowseFolder*, QWidget*, const QString& Dir, QString& Status,
                                    bool& OKBtnEnabled) {
    if (Dir.endsWith("/B")) {
      Status = "no skin here";
      OKBtnEnabled = false;
    }
  };
  struct TSeen {
    bool OK;
    QString Status;
  };
  std::vector<TSeen> Seen;
  QueueBrowseAnswer(Choose(Root + "/B", [&](QDialog* D) {
    // The cast holds because Options lacks bifNewDialogStyle, with which the dialog would be a
    // QFileDialog.
    auto* Dialog = static_cast<TBrowseDialog*>(D);
    auto* Status = D->findChild<QLabel*>(BrowseStatusName);
    // B comes before A to show that the disabled button and the text of B do not stick to the next
    // folder.
    for (const char* Sub : {"/B", "/A"}) {
      Dialog->SelectPath(Root + Sub);
      Seen.push_back({Dialog->OKButton()->isEnabled(), Status->text()});
    }
    EXPECT_TRUE(Status->isVisible());
  }));
  // OK is disabled for B, so the dialog cannot be accepted there.
  EXPECT_FALSE(Browser->Execute());
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_FALSE(Seen[0].OK);
  EXPECT_EQ(Seen[0].Status, "no skin here");
  EXPECT_TRUE(Seen[1].OK);  // left alone: the dialog's own state, an empty status
  EXPECT_EQ(Seen[1].Status, "");
  EXPECT_TRUE(Browser->Directory().isEmpty());
}

TEST_F(FolderBrowser, ExceptionInAHandlerEndsTheRunWithFalse) {
  for (bool InShow : {true, false}) {
    SCOPED_TRACE(InShow);
    TplBrowseFolder B(&Owner);
    B.RootSpecialDir = sfNone;
    B.RootDir = Root;
    if (InShow)
      B.OnShow = [](TplBrowseFolder*) { throw std::runtime_error("show"); };
    else
      B.OnSelectionChanged = [&](TplBrowseFolder*, QWidget*, const QString& Dir, QString&, bool&) {
        // Throws for B alone, so the initial selection of the root passes and the exception comes
        // from the answer's choice.
        if (Dir.endsWith("/B")) throw std::runtime_error("selection");
      };
    // The OnShow round queues no answer, as its exception is to end the run by itself.
    if (!InShow) QueueBrowseAnswer(Choose(Root + "/B"));
    EXPECT_FALSE(B.Execute());
    EXPECT_TRUE(B.Directory().isEmpty());
    EXPECT_EQ(B.DialogHandle(), nullptr);
    // A run cut short may leave its answer queued, which would reach the next round or fail
    // TearDown.
    ClearBrowseAnswers();
  }
}

TEST(BrowseTables, OptionFlagsCombine) {
  EXPECT_EQ(BrowseFlags({}), 0u);
  EXPECT_EQ(BrowseFlags({bifReturnOnlyFSDirs}), 0x0001u);
  // Three separate bits joined: 0x0004, 0x0040 and 0x0200.
  EXPECT_EQ(BrowseFlags({bifStatusText, bifNewDialogStyle, bifNonNewFolderButton}), 0x0244u);
}

}  // namespace
