#include "app/BuiltinLook.h"
#include "common/PanelFixture.h"
#include "forms/TImage.h"

#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

struct TBitmap {
  const char* Name;
  QSize Size;
};

class Skin : public PanelFixture {
 protected:
  // A skin folder made for the test: Setting.ini with Keys (none when null)
  // and plain bitmaps of the given sizes. Returns the folder with its "/".
  QString MakeSkin(const QString& Name, const char* Keys, std::vector<TBitmap> Bitmaps = {}) {
    const QString Folder = Dir.path() + QLatin1Char('/') + Name + QLatin1Char('/');
    QDir().mkpath(Folder);
    if (Keys) {
      QFile File(Folder + QStringLiteral("Setting.ini"));
      EXPECT_TRUE(File.open(QIODevice::WriteOnly));
      File.write(QByteArray("[Setting]\r\n") + Keys);
    }
    for (const TBitmap& B : Bitmaps) {
      QImage Image(B.Size, QImage::Format_RGB32);
      Image.fill(Qt::darkCyan);
      EXPECT_TRUE(Image.save(Folder + QString::fromLatin1(B.Name), "BMP"));
    }
    return Folder;
  }
  // A panel that applies Folder at start-up.
  void StartWith(const QString& Folder, bool LeftCorner = true) {
    Driver.AddUsualDevice();
    WriteIni(
        QStringLiteral("UseSkin=1\nSkinDir=%1\nWindowPos=%2").arg(Folder).arg(LeftCorner ? 1 : 0));
    Create();
  }
  // Folder applied from the settings dialog's skin box.
  void TickSkinBox(const QString& Folder) {
    Panel->Settings.SkinDir = Folder;
    Panel->LoadSkin();
    Panel->SkinLoaded = true;
  }
  static QColor Colour(const QLabel* Label) { return Label->palette().color(QPalette::WindowText); }
};

TEST_F(Skin, DescriptionOnlyAtStartUpInTheTopRightCornerTakesTheRightHandLeftEdges) {
  const QString Folder = MakeSkin("a",
                                  "Meter_Min_X=1\r\nMeter_Min_Y=2\r\nMeter_X=3\r\nMeter_Y=4\r\n"
                                  "Meter_Max_X=5\r\nMeter_Max_Y=6\r\nStr_Vol_X=7\r\nStr_Vol_Y=8\r\n"
                                  "Str_VolVal_X=9\r\nStr_VolVal_Y=10\r\nStr_Mute_X=11\r\n"
                                  "Str_Mute_Y=12\r\nCheck_Mute_X=13\r\nCheck_Mute_Y=14\r\n"
                                  "ExitButton=1\r\nExitButton_X=15\r\nExitButton_Y=16\r\n"
                                  "Str_Vol_Caption=Vol\r\n");
  StartWith(Folder, false);
  EXPECT_FALSE(Panel->SkinLoaded);
  EXPECT_EQ(Panel->Label_Vol->text(), QStringLiteral("Vol"));
  struct {
    QWidget* Control;
    QPoint Pos;
  } Cases[] = {{Panel->Image_Min, {10, 2}},      {Panel->Image_VolMeter, {25, 4}},
               {Panel->Image_Max, {184, 6}},     {Panel->Label_Vol, {178, 8}},
               {Panel->Label_VolVal, {222, 10}}, {Panel->Label_Mute, {30, 12}},
               {Panel->CheckBox_Mute, {12, 14}}, {Panel->Button_Exit, {236, 16}}};
  for (const auto& Case : Cases)
    EXPECT_EQ(Case.Control->pos(), Case.Pos) << Case.Control->metaObject()->className();

  // The same skin from the dialog keeps its own positions.
  TickSkinBox(Folder);
  const QPoint Own[] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}, {15, 16}};
  for (size_t I = 0; I < std::size(Cases); ++I) EXPECT_EQ(Cases[I].Control->pos(), Own[I]) << I;
}

TEST_F(Skin, TheBackgroundGivesThePanelItsSize) {
  StartWith(MakeSkin("a", nullptr, {{"BackGround.bmp", {300, 100}}}));
  EXPECT_TRUE(Panel->SkinLoaded);
  EXPECT_EQ(Panel->PanelWidth, 300);
  EXPECT_EQ(Panel->PanelHeight, 100);
  EXPECT_EQ(Panel->Image_BG->size(), QSize(300, 100));
}

TEST_F(Skin, ColoursAndBoldFlagsReachTheirLabelsAndSilentSizesKeepTheBuiltInOnes) {
  StartWith(MakeSkin("a",
                     "Str_Vol_Color=FF0000\r\nStr_VolVal_Color=ff0000\r\n"
                     "Str_Mute_Color=$FF0000\r\nStr_Vol_Font_Bold=1\r\n"));
  EXPECT_EQ(Colour(Panel->Label_Vol), QColor(Qt::red));
  EXPECT_EQ(Colour(Panel->Label_VolVal), QColor(Qt::red));
  EXPECT_EQ(Colour(Panel->Label_Mute), QColor(Qt::white));
  EXPECT_TRUE(Panel->Label_Vol->font().bold());
  // Bold in the built-in look, regular once a skin is silent about it.
  EXPECT_FALSE(Panel->Label_VolVal->font().bold());
  EXPECT_EQ(Panel->Label_Vol->font().pixelSize(), 13);
  EXPECT_EQ(Panel->Label_Mute->font().pixelSize(), 12);
}

TEST_F(Skin, SkinBOverSkinAKeepsWhatBIsSilentAboutButTheFixedDefaults) {
  Driver.AddUsualDevice();
  Create();
  TickSkinBox(MakeSkin("a",
                       "ExitButton=1\r\nExitButton_X=100\r\nMeter_X=40\r\nMeter_Y=30\r\n"
                       "Str_Vol_Size=20\r\nStr_Vol_Font=DejaVu Serif\r\nStr_Vol_Font_Bold=1\r\n"
                       "Str_Vol_Caption=A\r\nStr_Vol_Color=00FF00\r\nStr_VolVal_Font_Bold=1\r\n"
                       "Str_Mute_Size=14\r\nStr_Mute_Color=0000FF\r\n",
                       {{"BackGround.bmp", {300, 100}},
                        {"VolumeMeter.bmp", {200, 40}},
                        {"PositionBar.bmp", {4, 44}}}));
  TickSkinBox(MakeSkin("b", "Meter_X=50\r\n", {{"PositionBar.bmp", {6, 20}}}));

  EXPECT_EQ(Panel->Image_VolMeter->pos(), QPoint(50, 30));
  EXPECT_EQ(Panel->Button_Exit->x(), 100);
  EXPECT_TRUE(Panel->Button_Exit->isHidden());
  EXPECT_EQ(Panel->Image_BG->size(), QSize(300, 100));
  EXPECT_EQ(Panel->Image_VolMeter->size(), QSize(200, 40));
  EXPECT_EQ(Panel->Image_VolBar->size(), QSize(6, 20));
  EXPECT_EQ(Panel->Image_VolBar->y(), 30 + (40 - 20) / 2);
  EXPECT_EQ(Panel->PanelWidth, 300);
  const QFont Vol = Panel->Label_Vol->font();
  EXPECT_EQ(Vol.pointSize(), 20);
  EXPECT_EQ(Vol.family(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(Panel->Label_Vol->text(), QStringLiteral("A"));
  EXPECT_EQ(Panel->Label_Vol->size(), Panel->Label_Vol->sizeHint());
  EXPECT_EQ(Panel->Label_Mute->font().pointSize(), 14);
  for (QLabel* Label : {Panel->Label_Vol, Panel->Label_VolVal, Panel->Label_Mute}) {
    EXPECT_FALSE(Label->font().bold());
    EXPECT_EQ(Colour(Label), QColor(Qt::white));
  }
}

TEST_F(Skin, BuiltInPicturesAreDrawnOnlyWhenAskedForAtTheSizeGivenBefore) {
  Driver.AddUsualDevice();
  Create();
  const std::pair<TImage*, QSize> Images[] = {{Panel->Image_BG, {256, 78}},
                                              {Panel->Image_VolMeter, {160, 33}},
                                              {Panel->Image_Min, {15, 33}},
                                              {Panel->Image_Max, {15, 33}},
                                              {Panel->Image_VolBar, {2, 33}}};
  for (const auto& [Image, Size] : Images) {
    // A closed panel holds none of them.
    EXPECT_FALSE(Image->Source().Drawn()) << Size.width();
    EXPECT_EQ(Image->size(), Size);
    const QImage First = Image->Picture();
    EXPECT_EQ(First.size(), Size);
    EXPECT_TRUE(Image->Source().Drawn()) << Size.width();
    // Forgotten while the panel is closed, drawn again alike.
    Image->Source().Forget();
    EXPECT_FALSE(Image->Source().Drawn()) << Size.width();
    EXPECT_EQ(Image->Picture(), First) << Size.width();
  }
}

TEST_F(Skin, RestoringGivesBackTheBuiltInLookForTheCorner) {
  StartWith(
      MakeSkin("a",
               "Meter_X=40\r\nStr_Vol_Caption=A\r\nStr_Vol_Size=20\r\nStr_Vol_Font=DejaVu Serif\r\n"
               "Str_Vol_Color=00FF00\r\n",
               {{"BackGround.bmp", {300, 100}},
                {"VolumeMeter.bmp", {200, 40}},
                {"VolumeMin.bmp", {9, 40}},
                {"VolumeMax.bmp", {9, 40}},
                {"PositionBar.bmp", {4, 44}}}));
  Panel->Settings.WindowPos = false;
  Panel->RestoreDefaultSkin();

  EXPECT_FALSE(Panel->SkinLoaded);
  EXPECT_EQ(Panel->PanelWidth, 256);
  EXPECT_EQ(Panel->PanelHeight, 78);
  EXPECT_EQ(Panel->Image_BG->Picture(), BuiltinBackground());
  EXPECT_EQ(Panel->Image_VolMeter->Picture(), BuiltinMeter());
  EXPECT_EQ(Panel->Image_Min->Picture(), BuiltinMeterMin());
  EXPECT_EQ(Panel->Image_Max->Picture(), BuiltinMeterMax());
  EXPECT_EQ(Panel->Image_VolBar->Picture(), BuiltinBar());
  EXPECT_EQ(Panel->Image_VolBar->y(), 36);
  EXPECT_EQ(Panel->Image_VolMeter->pos(), QPoint(25, 36));
  EXPECT_EQ(Panel->Label_Vol->pos(), QPoint(178, 8));
  EXPECT_FALSE(Panel->Button_Exit->isHidden());
  EXPECT_EQ(Panel->Button_Exit->text(), QStringLiteral("×"));
  EXPECT_EQ(Panel->Label_Vol->text(), QStringLiteral("Volume"));
  QLabel* Labels[] = {Panel->Label_Vol, Panel->Label_VolVal, Panel->Label_Mute};
  for (int I = 0; I < 3; ++I) {
    EXPECT_EQ(Labels[I]->font(), Panel->Skin().DefaultFonts()[I].Font) << I;
    EXPECT_EQ(Colour(Labels[I]), QColor(Qt::white)) << I;
  }
  EXPECT_TRUE(Panel->Label_VolVal->font().bold());
  EXPECT_EQ(Panel->Label_Vol->font().pixelSize(), 13);
  EXPECT_EQ(Panel->Label_Vol->size(), Panel->Label_Vol->sizeHint());
}

// "Volume" in whatever face stands in for the built-in one ends at least two
// pixels before the value begins, in both corners and after a skin came and
// went; a skin that names its own face or size gets that face unnarrowed.
TEST_F(Skin, TheBuiltInCaptionEndsBeforeTheValue) {
  const auto CaptionEnd = [this] {
    const QLabel* Label = Panel->Label_Vol;
    return Label->x() + QFontMetrics(Label->font()).horizontalAdvance(Label->text());
  };
  StartWith(MakeSkin("a", "Str_Vol_Font=DejaVu Serif\r\nStr_Vol_Size=12\r\n"), false);
  EXPECT_EQ(Panel->Label_Vol->font().stretch(), QFont::AnyStretch);
  for (bool LeftCorner : {true, false}) {
    Panel->Settings.WindowPos = LeftCorner;
    Panel->RestoreDefaultSkin();
    EXPECT_LE(CaptionEnd(), Panel->Label_VolVal->x() - 2) << LeftCorner;
  }
}

TEST_F(Skin, BarIsCentredOnTheMeterTruncatingTowardsZero) {
  Driver.AddUsualDevice();
  Create();
  struct {
    int Height, Top;
  } Cases[] = {{21, 42}, {40, 33}, {33, 36}, {34, 36}};
  for (const auto& Case : Cases) {
    const QString Name = QString::number(Case.Height);
    TickSkinBox(MakeSkin(Name, nullptr, {{"PositionBar.bmp", {2, Case.Height}}}));
    EXPECT_EQ(Panel->Image_VolBar->y(), Case.Top) << Case.Height;
  }
}

// The fuzzer's find: the bar was placed with the width of a meter whose
// right edge lay past the int limit.
TEST_F(Skin, AMeterAtTheFarEdgeStillTakesTheBar) {
  StartWith(MakeSkin("far", "Meter_X=2147483647\r\nMeter_Y=-2147483648\r\n",
                     {{"VolumeMeter.bmp", {200, 8}}, {"PositionBar.bmp", {4, 8}}}));
  Panel->Mixer1->SetMasterVolume(50);
  Tick();
  EXPECT_EQ(Panel->Image_VolMeter->pos(), QPoint(32767, -32768));
  EXPECT_EQ(Panel->Image_VolBar->x(), 32767 + 100 - 2);
}

// Remembers the first channel of every write, in order.
class TRecordingDriver : public TFakeMixerDriver {
 public:
  TMMResult SetControlDetails(HMIXER Handle, const TMixerControlDetails& Details) override {
    Written.push_back(static_cast<const uint32_t*>(Details.paDetails)[0]);
    return TFakeMixerDriver::SetControlDetails(Handle, Details);
  }
  std::vector<uint32_t> Written;
};

// Re-placing the controls redraws the bar at the volume's column of the
// moved meter, and writes nothing: the user's volume, even one between two
// whole percentages, stays as it is and other programs hear of nothing.
TEST_F(Skin, PlacingTheControlsRedrawsTheBarWithoutWritingTheVolume) {
  // The top-right layout puts the 160-pixel meter at x 25; the bar is 2 wide.
  const std::pair<uint32_t, int> Cases[] = {{ValueOf(100), 25 + 160 - 1},
                                            {ValueOf(0), 25 - 1},
                                            {ValueOf(37), 25 + 59 - 1},
                                            {24510, 25 + 59 - 1}};
  for (const auto& [Raw, BarX] : Cases) {
    TRecordingDriver Recorder;
    Recorder.AddUsualDevice(Raw, Raw);
    Panel = std::make_unique<TForm_murelMain>(&Recorder);
    Panel->PlaceControls(false);
    EXPECT_EQ(Panel->Image_VolBar->x(), BarX) << Raw;
    EXPECT_TRUE(Recorder.Written.empty()) << Raw;
    EXPECT_EQ(Recorder.Devices[0].Volume().Values, (std::vector<uint32_t>(2, Raw)));
    Panel.reset();
  }
}

TEST_F(Skin, AnUndecodableBitmapIsReportedOnceAndTheRestOfTheSkinApplies) {
  const QString Folder = MakeSkin("a", "Meter_X=40\r\nStr_Vol_Caption=A\r\n",
                                  {{"PositionBar.bmp", {3, 21}}, {"VolumeMin.bmp", {20, 33}}});
  QFile Garbage(Folder + QStringLiteral("BackGround.bmp"));
  ASSERT_TRUE(Garbage.open(QIODevice::WriteOnly));
  Garbage.write("BM not really a bitmap");
  Garbage.close();
  // A picture of another kind under a bitmap's name is no bitmap either.
  QImage Png(10, 10, QImage::Format_RGB32);
  Png.fill(Qt::red);
  ASSERT_TRUE(Png.save(Folder + QStringLiteral("VolumeMax.bmp"), "PNG"));
  // A folder under a bitmap's name is not there at all.
  QDir().mkpath(Folder + QStringLiteral("VolumeMeter.bmp"));

  StartWith(Folder);

  // At start no box holds the rest: the report is quiet.
  EXPECT_TRUE(Errors.isEmpty());
  ASSERT_EQ(Quiet.size(), 1);
  EXPECT_TRUE(Quiet[0].contains(Folder + QStringLiteral("BackGround.bmp")))
      << Quiet[0].toStdString();
  EXPECT_TRUE(Quiet[0].contains(QStringLiteral("VolumeMax.bmp")));
  EXPECT_FALSE(Quiet[0].contains(QStringLiteral("VolumeMeter.bmp")));
  EXPECT_TRUE(Panel->SkinLoaded);
  EXPECT_EQ(Panel->Image_BG->Picture(), BuiltinBackground());
  EXPECT_EQ(Panel->Image_Max->Picture(), BuiltinMeterMax());
  EXPECT_EQ(Panel->Image_VolMeter->Picture(), BuiltinMeter());
  EXPECT_EQ(Panel->Image_VolBar->size(), QSize(3, 21));
  EXPECT_EQ(Panel->Image_Min->size(), QSize(20, 33));
  EXPECT_EQ(Panel->Image_VolMeter->x(), 40);
  EXPECT_EQ(Panel->Label_Vol->text(), QStringLiteral("A"));
  EXPECT_EQ(Panel->PanelWidth, 256);
  // The panel's creation went on past the skin.
  EXPECT_TRUE(Panel->Timer1->Enabled());
}

// Skins come as archives, which keep FIFOs and links: a description or a
// bitmap that is no regular file must neither block the start nor fill the
// memory. It is reported and read as missing; the rest of the skin applies.
TEST_F(Skin, ADescriptionOrBitmapThatIsNoFileIsReportedAndTheRestApplies) {
  const struct {
    const char* Special;  // the name in the skin that is no file
    bool Fifo;            // a FIFO, else a link to /dev/zero
  } Cases[] = {
      {"Setting.ini", true},
      {"Setting.ini", false},
      {"BackGround.bmp", true},
      {"BackGround.bmp", false},
  };
  Driver.AddUsualDevice();
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Special) + (C.Fifo ? " as a FIFO" : " linked to /dev/zero"));
    const QString Folder = MakeSkin(QStringLiteral("s%1").arg(&C - Cases), "Meter_X=40\r\n",
                                    {{"BackGround.bmp", {300, 90}}, {"VolumeMin.bmp", {20, 33}}});
    const QString Special = Folder + QString::fromLatin1(C.Special);
    QFile::remove(Special);
    if (C.Fifo)
      ASSERT_EQ(::mkfifo(QFile::encodeName(Special).constData(), 0600), 0);
    else
      ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Special));
    Quiet.clear();
    WriteIni(QStringLiteral("UseSkin=1\nSkinDir=%1").arg(Folder));
    Create();
    const bool Description = qstrcmp(C.Special, "Setting.ini") == 0;
    EXPECT_TRUE(Errors.isEmpty());
    ASSERT_EQ(Quiet.size(), 1);
    EXPECT_EQ(Quiet[0], Special + (Description ? " をスキンの設定として読み込めません."
                                               : " をビットマップとして読み込めません."));
    EXPECT_TRUE(Panel->SkinLoaded);
    EXPECT_EQ(Panel->Image_Min->size(), QSize(20, 33));
    EXPECT_EQ(Panel->Image_VolMeter->x(), Description ? TPanelLayout{}.Meter_X : 40);
    EXPECT_EQ(Panel->PanelWidth, Description ? 300 : 256);
    EXPECT_TRUE(Panel->Timer1->Enabled());
    Panel.reset();
  }
}

// The icon's waves are drawn from their own curves; they must cover the
// same pixels as the painter's arcs at every size the icon comes in.
TEST(ProgramIcon, WavesAreThePaintersArcs) {
  const QPen Pen(QColor(0x30, 0x70, 0xFF), 2.5, Qt::SolidLine, Qt::RoundCap);
  for (int Size : {16, 22, 24, 32, 48, 64}) {
    for (int Wave = 0; Wave < 3; ++Wave) {
      const double R = 5 + Wave * 4.5;
      const auto Draw = [&](const std::function<void(QPainter&)>& Stroke) {
        QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
        Image.fill(Qt::transparent);
        QPainter Painter(&Image);
        Painter.setRenderHint(QPainter::Antialiasing);
        Painter.scale(Size / 32.0, Size / 32.0);
        Painter.setPen(Pen);
        Stroke(Painter);
        return Image;
      };
      const QImage Arc = Draw(
          [R](QPainter& P) { P.drawArc(QRectF(16 - R, 16 - R, 2 * R, 2 * R), -45 * 16, 90 * 16); });
      const QImage Ours = Draw([R](QPainter& P) { P.strokePath(IconWave(R), P.pen()); });
      EXPECT_EQ(Ours, Arc) << Size << " " << R;
    }
  }
}

}  // namespace
