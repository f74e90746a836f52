// Skins: a folder (SkinDir) with a description file and up to five bitmaps
// laid over the panel's current look, and the way back to the built-in look.
// A bitmap that is present but does not decode is skipped and reported once
// after the rest of the skin has been applied, so the panel stays usable.
#include "app/Caption.h"
#include "app/SkinDescription.h"
#include "app/SkinLabel.h"
#include "app/Unit_Main.h"
#include "platform/ErrorBox.h"
#include "platform/TImage.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace {

// A Windows bitmap; anything else by that name is the graphics error. An
// indexed picture becomes plain pixels at once: the reader lets an index
// point past a short palette, and painting such a picture reads beyond the
// palette's end, while the conversion fills the missing entries.
QImage ReadBitmap(const QString& Path) {
  QImageReader Reader(Path, "bmp");
  const QImage Picture = Reader.read();
  return Picture.colorCount() > 0 ? Picture.convertToFormat(QImage::Format_RGB32) : Picture;
}

QString BitmapError(const QString& Path) {
  return TForm_murelMain::tr("%1 をビットマップとして読み込めません").arg(Path);
}

}  // namespace

void TForm_murelMain::LoadSkin() {
  SkinLoaded = false;
  TSkinDescription InForce;
  InForce.Layout = PanelLayout;
  InForce.Vol = LabelLook(Label_Vol);
  InForce.VolVal = LabelLook(Label_VolVal);
  InForce.Mute = LabelLook(Label_Mute);
  InForce.VolCaption = Label_Vol->text();
  const TSkinDescription Skin =
      ReadSkinDescription(Settings.SkinDir + QStringLiteral("Setting.ini"), InForce);

  Button_Exit->setVisible(Skin.ExitButton);
  PanelLayout = Skin.Layout;
  PlaceControls(true);
  SetCaption(Label_Vol, Skin.VolCaption);
  SetLabelLook(Label_Vol, Skin.Vol);
  SetLabelLook(Label_VolVal, Skin.VolVal);
  SetLabelLook(Label_Mute, Skin.Mute);

  const std::array<std::pair<const char*, TImage*>, 5> Bitmaps{{
      {"BackGround.bmp", Image_BG},
      {"PositionBar.bmp", Image_VolBar},
      {"VolumeMeter.bmp", Image_VolMeter},
      {"VolumeMax.bmp", Image_Max},
      {"VolumeMin.bmp", Image_Min},
  }};
  QStringList Errors;
  for (const auto& [Name, Control] : Bitmaps) {
    const QString Path = Settings.SkinDir + QString::fromLatin1(Name);
    // Folders, devices and files we may not read count as absent.
    const QFileInfo Info(Path);
    if (!Info.isFile() || !Info.isReadable()) continue;
    const QImage Picture = ReadBitmap(Path);
    if (Picture.isNull()) {
      Errors << BitmapError(Path);
      continue;
    }
    Control->SetPicture(Picture);
    SkinLoaded = true;
  }
  if (SkinLoaded) {
    PanelWidth = Image_BG->width();
    PanelHeight = Image_BG->height();
    CentreBar();
  }
  if (!Errors.isEmpty()) ShowErrorBox(Errors.join(QLatin1Char('\n')));
}

void TForm_murelMain::RestoreDefaultSkin() {
  SkinLoaded = false;
  PanelLayout = TPanelLayout{};
  Image_BG->SetPicture(DefaultPictures[0]);
  Image_Max->SetPicture(DefaultPictures[1]);
  Image_Min->SetPicture(DefaultPictures[2]);
  Image_VolBar->SetPicture(DefaultPictures[3]);
  Image_VolMeter->SetPicture(DefaultPictures[4]);
  Button_Exit->setVisible(true);
  SetCaption(Label_Vol, QStringLiteral("Volume"));
  QLabel* const Labels[] = {Label_Vol, Label_VolVal, Label_Mute};
  for (size_t I = 0; I < DefaultFonts.size(); ++I) {
    QLabel* Label = Labels[I];
    Label->setFont(DefaultFonts[I].Font);
    QPalette Palette = Label->palette();
    Palette.setColor(QPalette::WindowText, DefaultFonts[I].Color);
    Label->setPalette(Palette);
    Label->adjustSize();
  }
  PlaceControls(Settings.WindowPos);
  CentreBar();
  PanelWidth = DefaultPictures[0].width();
  PanelHeight = DefaultPictures[0].height();
}
