// Every way the dialog re-lays the panel leaves the position bar where a
// change of the volume from outside would draw it on the look now shown.
#include "DialogFixture.h"
#include "browser/plFileDialog.h"
#include "forms/TImage.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <utility>

namespace {

class SettingDialogBar : public DialogFixture {
 protected:
  ~SettingDialogBar() override { ClearBrowseAnswers(); }

  // A skin of a 320 x 100 background whose meter, at (MeterX, 44), and bar
  // are 20 pixels high.
  QString MakeSkin(const QString& Name, int MeterX, int MeterWidth, int BarWidth) {
    const QString Folder = Dir.path() + "/" + Name;
    QDir().mkpath(Folder);
    QFile Description(Folder + "/Setting.ini");
    EXPECT_TRUE(Description.open(QIODevice::WriteOnly));
    Description.write(
        QStringLiteral("[Setting]\r\nMeter_X=%1\r\nMeter_Y=44\r\n").arg(MeterX).toLatin1());
    const auto Bitmap = [&](const char* File, QSize Size) {
      QImage Image(Size, QImage::Format_RGB32);
      Image.fill(Qt::darkCyan);
      EXPECT_TRUE(Image.save(Folder + "/" + File, "BMP"));
    };
    Bitmap("BackGround.bmp", {320, 100});
    Bitmap("VolumeMeter.bmp", {MeterWidth, 20});
    Bitmap("PositionBar.bmp", {BarWidth, 20});
    return Folder;
  }

  void OutsideVolume(int Percent) {
    Driver.OutsideChange(Driver.Devices[0], Driver.Devices[0].Volume(),
                         {ValueOf(Percent), ValueOf(Percent)});
    QCoreApplication::processEvents();
  }
  std::pair<int, int> Bar() const { return {Panel->Image_VolBar->x(), Panel->Image_VolBar->y()}; }
  // The bar's place as a change from outside draws it: to 41 % and back.
  std::pair<int, int> RedrawnBar() {
    OutsideVolume(41);
    OutsideVolume(40);
    return Bar();
  }
};

// At 40 %: the built-in bar (2 wide) stands at 72 + 64 - 1 on the left and
// 25 + 64 - 1 on the right; a skin's at its meter's x + 40 % of its width
// less half its own width.
TEST_F(SettingDialogBar, EveryRelayoutLeavesTheBarWhereARedrawPutsIt) {
  const QString Narrow = MakeSkin("narrow", 40, 100, 2);
  const QString Wide = MakeSkin("wide", 60, 200, 4);
  Driver.AddUsualDevice(ValueOf(40), ValueOf(40));
  WriteIni("AlwaysShow=1\nSkinDir=" + Narrow + "/");
  CreateBoth();
  ShowDialog();
  const struct {
    const char* Step;
    std::function<void()> Do;
    std::pair<int, int> Bar;
  } Steps[] = {
      {"tick the skin box", [&] { Dialog->CheckBox_UseSkin->click(); }, {40 + 40 - 1, 44}},
      {"browse to another skin",
       [&] {
         QueueBrowseAnswer({.Inspect = {}, .Geometry = {}, .Select = Wide, .Accept = true});
         Dialog->Button1->click();
       },
       {60 + 80 - 2, 44}},
      {"clear the skin box", [&] { Dialog->CheckBox_UseSkin->click(); }, {72 + 64 - 1, 36}},
      {"top-right corner",
       [&] { Dialog->RadioGroup_WindowPos->Item(1)->click(); },
       {25 + 64 - 1, 36}},
      {"top-left corner",
       [&] { Dialog->RadioGroup_WindowPos->Item(0)->click(); },
       {72 + 64 - 1, 36}},
  };
  for (const auto& S : Steps) {
    SCOPED_TRACE(S.Step);
    S.Do();
    const std::pair<int, int> Placed = Bar();
    EXPECT_EQ(Placed, S.Bar);
    EXPECT_EQ(Placed, RedrawnBar());
  }
  EXPECT_EQ(Panel->Settings.SkinDir, Wide + "/");
  EXPECT_EQ(PendingBrowseAnswers(), 0);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

}  // namespace
