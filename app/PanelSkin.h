#pragma once
// The panel's look: a skin laid over it, the way back to the built-in look,
// and where its eight movable controls stand.
#include "app/PanelLayout.h"
#include "forms/TImage.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QStringList>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class TImage;

// The controls a skin changes; the panel owns them.
struct TPanelControls {
  TImage* Image_BG;
  TImage* Image_Min;
  TImage* Image_Max;
  QLabel* Label_Mute;
  TImage* Image_VolMeter;
  TImage* Image_VolBar;
  QLabel* Label_Vol;
  QLabel* Label_VolVal;
  QCheckBox* CheckBox_Mute;
  QPushButton* Button_Exit;
};

// A label's look as the skin code restores it.
struct TFontCopy {
  QFont Font;
  QColor Color;
};

class TPanelSkin {
 public:
  // Moved runs once PlaceControls has placed the controls, so that what
  // they show can follow them. LoadSkin and RestoreDefaultSkin leave it to
  // their caller, once their pictures are in place too: the bar stands on
  // the meter as drawn, not on the one the controls were moved with.
  TPanelSkin(const TPanelControls& Controls, std::function<void()> Moved);

  // Copies of the built-in look (background, max, min, bar, meter; the fonts
  // of Label_Vol, Label_VolVal, Label_Mute), kept from before any skin is
  // applied until the panel closes.
  void KeepBuiltinLook();
  void ReleaseBuiltinLook();
  // The pictures drawn on demand give their pixels back while the panel is
  // hidden; they are drawn again when next shown.
  void ForgetDrawnPictures();
  // Lays the skin in SkinDir over the current look. True when one of its
  // bitmaps was applied; a bitmap that does not decode is skipped and named
  // in Errors.
  bool LoadSkin(const QString& SkinDir, QStringList& Errors);
  void RestoreDefaultSkin(bool LeftCorner);
  // Moves the controls to PanelLayout, mirrored for the top-right corner
  // when LeftCorner is false.
  void PlaceControls(bool LeftCorner);
  // Image_VolBar centred vertically on the meter.
  void CentreBar();

  // Captions are sized to their text, and the built-in "Volume" narrowed to
  // its room, only from the moment the panel is to be seen or its look is
  // changed after start-up: measuring text loads the font files and the
  // text shaper, which a panel that stays closed never needs. Until then a
  // caption takes its text and keeps its old size.
  void SetCaption(QLabel* Label, const QString& Text);
  void MeasureCaptions();
  bool CaptionsMeasured() const { return Measured; }

  QSize BuiltinSize() const { return DefaultPictures[0].Size(); }
  const std::array<TFontCopy, 3>& DefaultFonts() const { return FDefaultFonts; }

 private:
  const TPanelControls C;
  const std::function<void()> Moved;
  void Place(bool LeftCorner);
  void SizeCaption(QLabel* Label);
  TPanelLayout PanelLayout;
  // Label_Vol's font as the panel was made, and whether the label still
  // wears it, unmeasured: the narrowing then applies to it when measured.
  const QFont BuiltinCaptionFont;
  bool FitPending = true;
  bool Measured = false;
  std::array<TPicture, 5> DefaultPictures;
  std::array<TFontCopy, 3> FDefaultFonts;
};
