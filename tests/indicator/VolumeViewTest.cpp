/*
 * Renders the three-digit volume indicator off screen and compares its pixels with the digit strip
 * it was built from. Each fixture test points the program path into a temporary folder, puts a
 * strip file there if it needs one, and only then constructs the view, since construction is when
 * the strip is read. Values and colours then go in through DrawValue and SetColor, and a grab of
 * the widget comes back as an RGB32 image. Block comparisons check the digits, a separate ring
 * check covers the frame, and quiet reports collect in a list the tests can count.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <limits>
#include <memory>

#include "forms/ErrorBox.h"
#include "indicator/DigitStrip.h"
#include "indicator/Unit_VolumeView.h"
#include "support/ProgramPath.h"

namespace {

// A program folder of its own, so each test chooses its "Graphic123.bmp".
class VolumeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    SetProgramPath(Dir.filePath(QStringLiteral("murel")));
    // The strip is read at start, which no box may hold.
    SetErrorBoxHandler([](const QString& Text) { ADD_FAILURE() << Text.toStdString(); });
    // The handler captures this fixture, so TearDown has to clear it before the fixture is
    // destroyed.
    SetQuietReportHandler([this](const QString& Text) { Reports << Text; });
  }
  void TearDown() override {
    View.reset();
    SetErrorBoxHandler({});
    SetQuietReportHandler({});
    SetProgramPath({});
  }

  QString StripPath() const { return Dir.filePath(QStringLiteral("Graphic123.bmp")); }

  // A second call builds the new view before the old one is destroyed, and references returned
  // earlier then dangle.
  TVolumeView& Create() {
    View = std::make_unique<TVolumeView>(&Panel);
    return *View;
  }

  // What the window paints, frame included.
  QImage Painted() const { return View->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  QTemporaryDir Dir;
  QWidget Panel;
  // Declared after Panel, whose address the view receives, so member destruction also takes the
  // view first.
  std::unique_ptr<TVolumeView> View;
  QStringList Reports;
};

// Compares pixel by pixel without bounds checks; callers must keep both blocks inside their
// images.
bool SameBlock(const QImage& A, QPoint AtA, const QImage& B, QPoint AtB, QSize Size) {
  for (int Y = 0; Y < Size.height(); ++Y)
    for (int X = 0; X < Size.width(); ++X)
      if (A.pixel(AtA + QPoint(X, Y)) != B.pixel(AtB + QPoint(X, Y))) return false;
  return true;
}

// Looks only at the outermost ring, one pixel wide. QColor::rgb() is opaque, as are pixels read
// from an RGB32 image, so the values compare directly.
bool FrameIs(const QImage& Image, QColor Colour) {
  const QRgb Want = Colour.rgb();
  for (int X = 0; X < Image.width(); ++X)
    if (Image.pixel(X, 0) != Want || Image.pixel(X, Image.height() - 1) != Want) return false;
  for (int Y = 0; Y < Image.height(); ++Y)
    if (Image.pixel(0, Y) != Want || Image.pixel(Image.width() - 1, Y) != Want) return false;
  return true;
}

// Inside the frame, place I shows cell Cell of Strip.
void ExpectCells(const QImage& Painted, const QImage& Strip, int W, int H,
                 std::array<int, 3> Cells) {
  // The 1 skips the frame: with W = 10 the places start at x = 1, 11 and 21, while cell 4 starts
  // at x = 40 in the strip, which has no frame.
  for (int I = 0; I < 3; ++I)
    EXPECT_TRUE(SameBlock(Painted, QPoint(1 + I * W, 1), Strip, QPoint(Cells[I] * W, 0), {W, H}))
        << "place " << I << " should show cell " << Cells[I];
}

TEST(DigitStrip, BuiltInHasTenDistinctBlackOnWhiteCells) {
  const QImage Strip = BuiltInDigitStrip();
  ASSERT_EQ(Strip.size(), QSize(100, 16));
  for (int Y = 0; Y < 16; ++Y)
    for (int X = 0; X < 100; ++X)
      ASSERT_TRUE(Strip.pixel(X, Y) == qRgb(0, 0, 0) || Strip.pixel(X, Y) == qRgb(255, 255, 255));
  // Each pair is compared once. If two cells were alike, ExpectCells could not tell their digits
  // apart.
  for (int A = 0; A < 10; ++A)
    for (int B = A + 1; B < 10; ++B)
      EXPECT_FALSE(SameBlock(Strip, {A * 10, 0}, Strip, {B * 10, 0}, {10, 16})) << A << " vs " << B;
}

TEST_F(VolumeViewTest, BuiltInStripGivesOuter32x18AndClient30x16) {
  TVolumeView& V = Create();
  EXPECT_EQ(V.DigitWidth(), 10);
  EXPECT_EQ(V.DigitHeight(), 16);
  // Three cells of 10 plus a frame pixel on either side make 32; 16 plus 2 makes 18.
  EXPECT_EQ(V.Width(), 32);
  EXPECT_EQ(V.Height(), 18);
  EXPECT_EQ(V.size(), QSize(32, 18));
  EXPECT_EQ(V.windowTitle(), QStringLiteral("VolumeView"));
  EXPECT_EQ(V.Color(), QColor(Qt::black));
  EXPECT_TRUE(Reports.isEmpty());
}

TEST_F(VolumeViewTest, ShowsOnlyItsColourBeforeTheFirstDraw) {
  Create();
  const QImage Image = Painted();
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) ASSERT_EQ(Image.pixel(X, Y), qRgb(0, 0, 0));
}

TEST_F(VolumeViewTest, DrawValueCopiesThreeCellsOfTheStrip) {
  TVolumeView& V = Create();
  const QImage Strip = BuiltInDigitStrip();
  // Short values are padded with zeros, so 42 reads 042; longer ones keep their leading digits, so
  // 1234 reads 123 and not 234.
  const struct {
    int Value;
    std::array<int, 3> Cells;
  } Cases[] = {{0, {0, 0, 0}},   {5, {0, 0, 5}},    {42, {0, 4, 2}},
               {100, {1, 0, 0}}, {1234, {1, 2, 3}}, {987, {9, 8, 7}}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Value);
    V.DrawValue(Case.Value);
    const QImage Image = Painted();
    ASSERT_EQ(Image.size(), QSize(32, 18));
    EXPECT_TRUE(FrameIs(Image, Qt::black));
    ExpectCells(Image, Strip, 10, 16, Case.Cells);
  }
}

TEST_F(VolumeViewTest, RedFrameLeavesTheDigitsAlone) {
  TVolumeView& V = Create();
  V.DrawValue(37);
  // No DrawValue follows the colour change: the digits drawn earlier must survive it.
  V.SetColor(Qt::red);
  const QImage Image = Painted();
  EXPECT_TRUE(FrameIs(Image, Qt::red));
  ExpectCells(Image, BuiltInDigitStrip(), 10, 16, {0, 3, 7});
  V.SetColor(Qt::black);
  EXPECT_TRUE(FrameIs(Painted(), Qt::black));
}

// No master line gives -1: three dashes in the strip's own colours, no digit
// and nothing of the minus sign's text.
TEST_F(VolumeViewTest, NegativeValueShowsThreeDashes) {
  TVolumeView& V = Create();
  const QImage Strip = BuiltInDigitStrip();
  // The smallest int is included because negating it overflows, so it cannot be handled by way of
  // its absolute value.
  for (int Value : {-1, -42, std::numeric_limits<int>::min()}) {
    SCOPED_TRACE(Value);
    V.DrawValue(Value);
    const QImage Image = Painted();
    for (int I = 0; I < 3; ++I) {
      const QPoint At(1 + I * 10, 1);
      EXPECT_TRUE(SameBlock(Image, At, Image, {1, 1}, {10, 16}));  // all three alike
      for (int Digit = 0; Digit < 10; ++Digit)
        EXPECT_FALSE(SameBlock(Image, At, Strip, {Digit * 10, 0}, {10, 16}));
      // White in the corner, black in the middle and white above it tell a dash from a solid block
      // or a vertical stroke.
      EXPECT_EQ(Image.pixel(At + QPoint(0, 0)), qRgb(255, 255, 255));
      EXPECT_EQ(Image.pixel(At + QPoint(5, 7)), qRgb(0, 0, 0));
      EXPECT_EQ(Image.pixel(At + QPoint(5, 2)), qRgb(255, 255, 255));
    }
  }
}

// A strip of 205 × 20 whose cell k is filled with a shade of its own and
// whose last five columns are green: cells of 20 × 20, outer 62 × 22, and the
// green never shows.
TEST_F(VolumeViewTest, StripFileSetsTheCellSize) {
  QImage Strip(205, 20, QImage::Format_RGB32);
  Strip.fill(Qt::green);
  // Red equals the strip's column, so a copy shifted by one pixel sideways is noticed. The largest
  // components are 199, 190 and 225, all within a byte.
  for (int Cell = 0; Cell < 10; ++Cell)
    for (int Y = 0; Y < 20; ++Y)
      for (int X = 0; X < 20; ++X)
        Strip.setPixel(Cell * 20 + X, Y, qRgb(Cell * 20 + X, Y * 10, Cell * 25));
  ASSERT_TRUE(Strip.save(StripPath(), "BMP"));

  TVolumeView& V = Create();
  EXPECT_EQ(V.DigitWidth(), 20);
  EXPECT_EQ(V.DigitHeight(), 20);
  EXPECT_EQ(V.Width(), 62);
  EXPECT_EQ(V.Height(), 22);
  // Cell 9 covers columns 180 to 199, right beside the green remainder, so a cell width rounded up
  // would let green in.
  V.DrawValue(999);
  const QImage Image = Painted();
  ASSERT_EQ(Image.size(), QSize(62, 22));
  ExpectCells(Image, Strip, 20, 20, {9, 9, 9});
  EXPECT_TRUE(FrameIs(Image, Qt::black));
  EXPECT_TRUE(Reports.isEmpty());
}

// Whatever stands at the strip's path, the indicator keeps a usable size;
// only a file that does not decode is reported, once.
TEST_F(VolumeViewTest, UnusableStripFallsBackToTheBuiltInOne) {
  const struct {
    const char* Name;
    std::function<void(const QString&)> Make;
    int Reports;
  } Cases[] = {
      {"folder", [](const QString& P) { QDir().mkdir(P); }, 0},
      {"not a bitmap",
       [](const QString& P) {
         QFile F(P);
         F.open(QIODevice::WriteOnly);
         F.write("BM this is no bitmap");
       },
       1},
      {"empty file",
       [](const QString& P) {
         QFile F(P);
         F.open(QIODevice::WriteOnly);
       },
       1},
      {"narrower than ten cells",
       [](const QString& P) {
         // Nine columns divided among ten cells give a width of 0. The file still decodes, hence
         // no report.
         QImage Narrow(9, 16, QImage::Format_RGB32);
         Narrow.fill(Qt::blue);
         Narrow.save(P, "BMP");
       },
       0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The previous case may have left a folder or a file; each of these two calls removes one kind
    // and does nothing to the other.
    QDir(StripPath()).removeRecursively();
    QFile::remove(StripPath());
    Reports.clear();
    Case.Make(StripPath());

    TVolumeView& V = Create();
    EXPECT_EQ(Reports.size(), Case.Reports);
    // The guard is needed because first() must not be called on an empty list.
    if (!Reports.isEmpty()) {
      EXPECT_TRUE(Reports.first().contains(StripPath()));
    }
    EXPECT_EQ(V.Width(), 32);
    EXPECT_EQ(V.Height(), 18);
    V.DrawValue(60);
    ExpectCells(Painted(), BuiltInDigitStrip(), 10, 16, {0, 6, 0});
  }
}

}  // namespace
