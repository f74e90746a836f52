#pragma once
// Where the panel's eight movable controls stand, in panel pixels. The field
// names are those of the skin keys that set them.
#include <cstdint>

struct TPanelLayout {
  int32_t ExitButton_X = 8, ExitButton_Y = 56;
  int32_t Meter_Min_X = 58, Meter_Min_Y = 36;
  int32_t Meter_X = 72, Meter_Y = 36;
  int32_t Meter_Max_X = 232, Meter_Max_Y = 36;
  int32_t Str_Vol_X = 12, Str_Vol_Y = 8;
  int32_t Str_VolVal_X = 56, Str_VolVal_Y = 8;
  int32_t Str_Mute_X = 200, Str_Mute_Y = 10;
  int32_t Check_Mute_X = 182, Check_Mute_Y = 9;
};
