// Skins: a folder (SkinDir) with a description file and up to five bitmaps
// laid over the panel's current look, and the way back to the built-in look.
// A bitmap or description that is present but cannot be read or decoded
// (a FIFO, a device, garbage) is skipped and reported once after the rest
// of the skin has been applied, so the panel stays usable.
// Without a skin the controls stand in the built-in layout, mirrored for the
// top-right corner.
#include "app/PanelSkin.h"
#include "app/Caption.h"
#include "app/SkinDescription.h"
#include "app/SkinLabel.h"
#include "forms/TImage.h"
#include "support/FileName.h"
#include "support/Log.h"
#include "support/RegularFile.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>

namespace {

// Far more than any skin's bitmap holds (a 2000 x 2000 picture of 32 bits
// is 16 MB).
constexpr qint64 MaxBitmapSize = 64 << 20;

// A Windows bitmap; anything else by that name is the graphics error. An
// indexed picture becomes plain pixels at once: the reader lets an index
// point past a short palette, and painting such a picture reads beyond the
// palette's end, while the conversion fills the missing entries.
QImage ReadBitmap(const QByteArray& Data) {
  QBuffer Buffer;
  Buffer.setData(Data);
  QImageReader Reader(&Buffer, "bmp");
  const QImage Picture = Reader.read();
  return Picture.colorCount() > 0 ? Picture.convertToFormat(QImage::Format_RGB32) : Picture;
}

QString BitmapError(const QString& Path) {
  return QCoreApplication::translate("TForm_murelMain", "%1 をビットマップとして読み込めません")
      .arg(Path);
}

TFontCopy CopyFont(const QLabel* Label) {
  return {Label->font(), Label->palette().color(QPalette::WindowText)};
}

}  // namespace

TPanelSkin::TPanelSkin(const TPanelControls& Controls, std::function<void()> Moved)
    : C(Controls), Moved(std::move(Moved)), BuiltinCaptionFont(Controls.Label_Vol->font()) {}

void TPanelSkin::SetCaption(QLabel* Label, const QString& Text) {
  if (Label->text() == Text) return;
  Label->setText(Text);
  SizeCaption(Label);
}

void TPanelSkin::SizeCaption(QLabel* Label) {
  if (Measured) Label->adjustSize();
}

// The built-in layout leaves "Volume" 44 pixels before the value, room the
// face it was drawn for fills with two pixels to spare. A wider substitute
// is narrowed until the caption ends as far before the value; the narrowed
// face is the built-in one from then on.
void TPanelSkin::MeasureCaptions() {
  if (Measured) return;
  Measured = true;
  const TPanelLayout Builtin;
  const int Stretch = FittingStretch(BuiltinCaptionFont, QStringLiteral("Volume"),
                                     Builtin.Str_VolVal_X - Builtin.Str_Vol_X - 2);
  if (Stretch > 0) {
    if (FDefaultFonts[0].Font == BuiltinCaptionFont) FDefaultFonts[0].Font.setStretch(Stretch);
    if (FitPending) {
      QFont Font = C.Label_Vol->font();
      Font.setStretch(Stretch);
      C.Label_Vol->setFont(Font);
    }
  }
  FitPending = false;
  for (QLabel* Label : {C.Label_Vol, C.Label_VolVal, C.Label_Mute}) Label->adjustSize();
}

void TPanelSkin::KeepBuiltinLook() {
  DefaultPictures = {C.Image_BG->Source(), C.Image_Max->Source(), C.Image_Min->Source(),
                     C.Image_VolBar->Source(), C.Image_VolMeter->Source()};
  FDefaultFonts = {CopyFont(C.Label_Vol), CopyFont(C.Label_VolVal), CopyFont(C.Label_Mute)};
}

void TPanelSkin::ReleaseBuiltinLook() {
  DefaultPictures = {};
  FDefaultFonts = {};
}

void TPanelSkin::ForgetDrawnPictures() {
  for (const TImage* Image :
       {C.Image_BG, C.Image_Min, C.Image_Max, C.Image_VolMeter, C.Image_VolBar})
    Image->Source().Forget();
}

bool TPanelSkin::LoadSkin(const QString& SkinDir, QStringList& Errors) {
  bool Loaded = false;
  TSkinDescription InForce;
  InForce.Layout = PanelLayout;
  InForce.Vol = LabelLook(C.Label_Vol);
  InForce.VolVal = LabelLook(C.Label_VolVal);
  InForce.Mute = LabelLook(C.Label_Mute);
  InForce.VolCaption = C.Label_Vol->text();
  const QString DescriptionPath = SkinDir + QStringLiteral("Setting.ini");
  const TSkinDescription Skin = ReadSkinDescription(DescriptionPath, InForce);
  // Read as a missing one: the look in force stays.
  if (!Skin.ReadProblem.isEmpty()) {
    qCWarning(lcSettings).noquote() << QStringLiteral("cannot read %1: %2")
                                           .arg(ShownFileName(DescriptionPath), Skin.ReadProblem);
    Errors << QCoreApplication::translate("TForm_murelMain",
                                          "%1 をスキンの設定として読み込めません")
                  .arg(ShownFileName(DescriptionPath));
  }

  C.Button_Exit->setVisible(Skin.ExitButton);
  PanelLayout = Skin.Layout;
  Place(true);
  SetCaption(C.Label_Vol, Skin.VolCaption);
  if (!SetLabelLook(C.Label_Vol, Skin.Vol)) FitPending = false;
  SetLabelLook(C.Label_VolVal, Skin.VolVal);
  SetLabelLook(C.Label_Mute, Skin.Mute);
  for (QLabel* Label : {C.Label_Vol, C.Label_VolVal, C.Label_Mute}) SizeCaption(Label);

  const std::array<std::pair<const char*, TImage*>, 5> Bitmaps{{
      {"BackGround.bmp", C.Image_BG},
      {"PositionBar.bmp", C.Image_VolBar},
      {"VolumeMeter.bmp", C.Image_VolMeter},
      {"VolumeMax.bmp", C.Image_Max},
      {"VolumeMin.bmp", C.Image_Min},
  }};
  for (const auto& [Name, Control] : Bitmaps) {
    const QString Path = SkinDir + QString::fromLatin1(Name);
    // A missing bitmap keeps the look in force, and so does a folder by
    // its name; anything else that is not a file is reported, never opened
    // in a way that waits.
    if (IsFolder(Path)) continue;
    const TFileRead File = ReadRegularFile(Path, MaxBitmapSize);
    if (File.Status == TFileRead::Missing) continue;
    const QImage Picture = File.Status == TFileRead::Read ? ReadBitmap(File.Data) : QImage();
    if (Picture.isNull()) {
      if (File.Status == TFileRead::Refused)
        qCWarning(lcSettings).noquote()
            << QStringLiteral("cannot read %1: %2").arg(ShownFileName(Path), File.Why);
      Errors << BitmapError(ShownFileName(Path));
      continue;
    }
    Control->SetPicture(Picture);
    Loaded = true;
  }
  if (Loaded) CentreBar();
  return Loaded;
}

void TPanelSkin::RestoreDefaultSkin(bool LeftCorner) {
  MeasureCaptions();
  PanelLayout = TPanelLayout{};
  C.Image_BG->SetPicture(DefaultPictures[0]);
  C.Image_Max->SetPicture(DefaultPictures[1]);
  C.Image_Min->SetPicture(DefaultPictures[2]);
  C.Image_VolBar->SetPicture(DefaultPictures[3]);
  C.Image_VolMeter->SetPicture(DefaultPictures[4]);
  C.Button_Exit->setVisible(true);
  SetCaption(C.Label_Vol, QStringLiteral("Volume"));
  QLabel* const Labels[] = {C.Label_Vol, C.Label_VolVal, C.Label_Mute};
  for (size_t I = 0; I < FDefaultFonts.size(); ++I) {
    QLabel* Label = Labels[I];
    Label->setFont(FDefaultFonts[I].Font);
    QPalette Palette = Label->palette();
    Palette.setColor(QPalette::WindowText, FDefaultFonts[I].Color);
    Label->setPalette(Palette);
    SizeCaption(Label);
  }
  Place(LeftCorner);
  CentreBar();
}

void TPanelSkin::PlaceControls(bool LeftCorner) {
  Place(LeftCorner);
  Moved();
}

void TPanelSkin::Place(bool LeftCorner) {
  const TPanelLayout& P = PanelLayout;
  C.Image_Min->move(P.Meter_Min_X, P.Meter_Min_Y);
  C.Image_VolMeter->move(P.Meter_X, P.Meter_Y);
  C.Image_Max->move(P.Meter_Max_X, P.Meter_Max_Y);
  C.Label_Vol->move(P.Str_Vol_X, P.Str_Vol_Y);
  C.Label_VolVal->move(P.Str_VolVal_X, P.Str_VolVal_Y);
  C.Label_Mute->move(P.Str_Mute_X, P.Str_Mute_Y);
  C.CheckBox_Mute->move(P.Check_Mute_X, P.Check_Mute_Y);
  C.Button_Exit->move(P.ExitButton_X, P.ExitButton_Y);
  if (!LeftCorner) {
    // These belong to the 256-pixel built-in background: the meter towards
    // the screen's centre, caption, value and exit button towards its edge.
    const auto Left = [](QWidget* Control, int X) { Control->move(X, Control->y()); };
    Left(C.Image_Min, 10);
    Left(C.Image_VolMeter, 25);
    Left(C.Image_Max, 184);
    Left(C.Label_Vol, 178);
    Left(C.Label_VolVal, 222);
    Left(C.CheckBox_Mute, 12);
    Left(C.Label_Mute, 30);
    Left(C.Button_Exit, 236);
  }
}

void TPanelSkin::CentreBar() {
  C.Image_VolBar->move(
      C.Image_VolBar->x(),
      C.Image_VolMeter->y() + (C.Image_VolMeter->height() - C.Image_VolBar->height()) / 2);
}
