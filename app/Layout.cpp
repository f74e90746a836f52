// Placement of the panel's eight movable controls, mirrored for the
// top-right corner while the built-in look is shown.
#include "app/Unit_Main.h"
#include "mixer/Mixers.h"
#include "platform/TImage.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

void TForm_murelMain::PlaceControls(bool LeftCorner) {
  const TPanelLayout& P = PanelLayout;
  Image_Min->move(P.Meter_Min_X, P.Meter_Min_Y);
  Image_VolMeter->move(P.Meter_X, P.Meter_Y);
  Image_Max->move(P.Meter_Max_X, P.Meter_Max_Y);
  Label_Vol->move(P.Str_Vol_X, P.Str_Vol_Y);
  Label_VolVal->move(P.Str_VolVal_X, P.Str_VolVal_Y);
  Label_Mute->move(P.Str_Mute_X, P.Str_Mute_Y);
  CheckBox_Mute->move(P.Check_Mute_X, P.Check_Mute_Y);
  Button_Exit->move(P.ExitButton_X, P.ExitButton_Y);
  if (!LeftCorner) {
    // These belong to the 256-pixel built-in background: the meter towards
    // the screen's centre, caption, value and exit button towards its edge.
    const auto Left = [](QWidget* Control, int X) { Control->move(X, Control->y()); };
    Left(Image_Min, 10);
    Left(Image_VolMeter, 25);
    Left(Image_Max, 184);
    Left(Label_Vol, 178);
    Left(Label_VolVal, 222);
    Left(CheckBox_Mute, 12);
    Left(Label_Mute, 30);
    Left(Button_Exit, 236);
  }
  NudgeMasterVolume();
}

// Draws the master line's volume and mute as a change notification would,
// so the bar follows controls that moved. Nothing is written: the user's
// volume stays exactly as it is and other programs hear of nothing.
void TForm_murelMain::NudgeMasterVolume() {
  TMixerItem* Master = Mixer1->MasterItem();
  if (!Master) return;
  if (Master->HasVolume()) Mixer1ControlChange(Mixer1, Mixer1->CurrentDev(), Master, Master->VolumeCtrl());
  if (Master->HasMute()) Mixer1ControlChange(Mixer1, Mixer1->CurrentDev(), Master, Master->MuteCtrl());
}
