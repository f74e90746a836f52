// The master line is looked up on every call, so a new scan takes effect at once.
#include "mixer/Mixers.h"

TMixerItem* TMixer::MasterItem() const {
  TMixerDev* Dev = CurrentDev();
  return Dev ? Dev->FindItem(dtSpeakers, 0) : nullptr;
}

int TMixer::GetMasterVolume() {
  TMixerItem* Item = MasterItem();
  return Item ? Item->GetVolume() : -1;
}

void TMixer::SetMasterVolume(int Value) {
  if (TMixerItem* Item = MasterItem()) Item->SetVolume(Value);
}

bool TMixer::GetMasterMute() {
  TMixerItem* Item = MasterItem();
  return Item ? Item->GetMute() : false;
}

void TMixer::SetMasterMute(bool Value) {
  if (TMixerItem* Item = MasterItem()) Item->SetMute(Value);
}
