// Volume in percent over two channels with a remembered balance: the louder
// channel carries the level, the other is scaled by BalanceRatio (right over
// left). Conversions round halves to even (nearbyint in the default mode);
// the percent-to-value step is taken in extended precision.
#include "mixer/Mixers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr float SilentLeftRatio = 131071.0f;

uint32_t RoundToUnsigned(double Value) { return static_cast<uint32_t>(std::nearbyint(Value)); }
}  // namespace

void TMixerItem::GetVolumeValues(TVolumeValues& Values) {
  Values = {};
  TMixerCtrl* Ctrl = VolumeCtrl();
  if (!Ctrl) return;
  const uint32_t N = GetValueCount(Ctrl);
  if (N == 0) return;
  std::vector<uint32_t> Buffer(N);
  GetUnsignedValues(Ctrl, Buffer);
  Values.Left = Buffer[0];
  if (N >= 2) Values.Right = Buffer[1];
}

void TMixerItem::SetVolumeValues(const TVolumeValues& Values) { WriteVolumeValues(Values, 65535); }

void TMixerItem::WriteVolumeValues(const TVolumeValues& Values, uint32_t Cap) {
  TMixerCtrl* Ctrl = VolumeCtrl();
  if (!Ctrl) return;
  const uint32_t N = GetValueCount(Ctrl);
  if (N == 0) return;
  std::vector<uint32_t> Buffer(N);
  // Channels past the first two keep what they have.
  if (N > 2) GetUnsignedValues(Ctrl, Buffer);
  Buffer[0] = std::min(Values.Left, Cap);
  if (N >= 2) Buffer[1] = std::min(Values.Right, Cap);
  SetUnsignedValues(Ctrl, Buffer);
}

int32_t TMixerItem::GetVolume() {
  if (!HasVolume()) return -1;
  TVolumeValues Values;
  if (Dev->Mixer->Options.Contains(moNoBalanceAutoUpdate))
    GetVolumeValues(Values);
  else
    UpdateBalance(Values);
  const uint32_t M = std::max(Values.Left, Values.Right);
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(M) / 65535.0 * 100.0));
}

void TMixerItem::SetVolume(int32_t Percent) {
  TVolumeValues Current;
  GetVolumeValues(Current);
  const uint32_t Louder = std::max(Current.Left, Current.Right);
  const auto Now =
      static_cast<int32_t>(std::nearbyint(static_cast<double>(Louder) / 65535.0 * 100.0));
  // Raising never takes the volume past 100 %, nor brings one that another
  // program set above it down to 100: it stays where it is. Lowering steps
  // from where it is, so below the current volume anything goes.
  if (Percent > 100 && Percent >= Now) {
    if (Now > 100) return;
    Percent = 100;
  }
  Percent = std::max(Percent, 0);
  TVolumeValues New;
  PercentToValues(Percent, New);
  if (New != Current) WriteVolumeValues(New, std::max<uint32_t>(Louder, 65535));
}

void TMixerItem::PercentToValues(int32_t Percent, TVolumeValues& Values) {
  const auto V =
      static_cast<uint32_t>(std::nearbyint(static_cast<long double>(Percent) / 100.0L * 65535.0L));
  if (Channels < 2)
    Values = {V, 0};
  else if (V == 0)
    Values = {0, 0};
  else if (BalanceRatio > 1.0f)
    Values = {RoundToUnsigned(static_cast<double>(V) / static_cast<double>(BalanceRatio)), V};
  else
    Values = {V, RoundToUnsigned(static_cast<double>(V) * static_cast<double>(BalanceRatio))};
}

float TMixerItem::CalcBalanceRatio(uint32_t Left, uint32_t Right) {
  if (Channels == 1 || static_cast<uint64_t>(Left) + Right < 3000) return BalanceRatio;
  if (Left == 0) return SilentLeftRatio;
  if (Right == 0) return 0.0f;
  return static_cast<float>(static_cast<double>(Right) / static_cast<double>(Left));
}

void TMixerItem::UpdateBalance(TVolumeValues& Values) {
  GetVolumeValues(Values);
  const float R = CalcBalanceRatio(Values.Left, Values.Right);
  if (std::fabs(static_cast<double>(BalanceRatio) - R) > 0.001 * static_cast<double>(BalanceRatio))
    BalanceRatio = R;
}

int32_t TMixerItem::GetBalance() {
  const double R = BalanceRatio;
  return static_cast<int32_t>(std::nearbyint(R / (R + 1.0) * 100.0));
}

void TMixerItem::SetBalance(int32_t Percent) {
  const int32_t Volume = GetVolume();
  if (Percent <= 0)
    BalanceRatio = 0.0f;
  else if (Percent >= 100)
    BalanceRatio = SilentLeftRatio;
  else
    BalanceRatio = static_cast<float>(static_cast<double>(Percent) / (100.0 - Percent));
  SetVolume(Volume);
}

bool TMixerItem::GetMute() {
  TMixerCtrl* Ctrl = MuteCtrl();
  if (!Ctrl) return false;
  int32_t Value[1];
  GetBooleanValues(Ctrl, Value);
  return Value[0] != 0;
}

void TMixerItem::SetMute(bool Value) {
  TMixerCtrl* Ctrl = MuteCtrl();
  if (!Ctrl) return;
  int32_t State[1];
  GetBooleanValues(Ctrl, State);
  if ((State[0] != 0) == Value) return;
  State[0] = Value ? 1 : 0;
  SetBooleanValues(Ctrl, State);
}
