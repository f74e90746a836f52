// Recovery from a lost master device (a USB card unplugged, the sound server
// restarted). The dead device is dropped at once, so that nothing keeps
// failing on it and its descriptors are no longer watched; then a single-shot
// timer scans the mixer again after 0.5 s, 1 s, 2 s, 4 s and every 5 s from
// then on, until a device with a speakers line answers, and the display is
// drawn from it as at creation. Nothing of this runs while the device is
// healthy. A loss is nobody's error: it is logged once and shown in the tray
// tip and as "-1", never in a box.
#include "app/BuiltinLook.h"
#include "app/Caption.h"
#include "app/Unit_Main.h"
#include "mixer/Mixers.h"
#include "platform/Log.h"
#include "platform/TTimer.h"
#include "shell/TaskTrayMini.h"

#include <QCoreApplication>

#include <QLabel>

#include <algorithm>

namespace {
constexpr int FirstDelay = 500;
constexpr int LongestDelay = 5000;

// A device whose master line can be read; one that opens but fails (a
// server that died again during the scan) is as good as absent.
bool MasterAnswers(TMixer* Mixer) {
  if (!Mixer->MasterItem()) return false;
  try {
    Mixer->GetMasterVolume();
    Mixer->GetMasterMute();
    return true;
  } catch (const EMixerError&) {
    return false;
  }
}
}  // namespace

QString NoDeviceTrayTip() {
  return QCoreApplication::translate("TForm_murelMain", "Murel: サウンドデバイスがありません");
}

bool TForm_murelMain::IsDeviceGone(const std::exception& Error) {
  const auto* Mixer = dynamic_cast<const EMixerError*>(&Error);
  return Mixer && Mixer->ErrorCode == MMSYSERR_NODRIVER;
}

void TForm_murelMain::CreateRecovery() {
  Timer_Recover = new TTimer(this, FirstDelay, false);
  Timer_Recover->OnTimer = [this] { Timer_RecoverTimer(); };
  Mixer1->OnDeviceGone = [this](TMixer*, TMixerDev* Dev) {
    if (Dev == Mixer1->CurrentDev()) DeviceFailed();
  };
}

void TForm_murelMain::DeviceFailed() {
  if (Recovering() || FClosed) return;
  Mixer1->ClearDevs();
  SetCaption(Label_VolVal, QString::number(Mixer1->GetMasterVolume()));
  AwaitDevice();
  Wake();
}

void TForm_murelMain::AwaitDevice() {
  if (Recovering() || FClosed) return;
  qCWarning(lcMixer) << "no sound device; looking for one again from time to time";
  TaskTrayMini1->SetIcon(NIM_MODIFY, ProgramIcon(), NoDeviceTrayTip());
  RecoverDelay = FirstDelay;
  Timer_Recover->SetInterval(RecoverDelay);
  Timer_Recover->SetEnabled(true);
}

void TForm_murelMain::Timer_RecoverTimer() {
  Timer_Recover->SetEnabled(false);
  if (FClosed || !Recovering()) return;
  Mixer1->Scan();
  if (!MasterAnswers(Mixer1)) {
    Mixer1->ClearDevs();
    RecoverDelay = std::min(RecoverDelay * 2, LongestDelay);
    Timer_Recover->SetInterval(RecoverDelay);
    Timer_Recover->SetEnabled(true);
    return;
  }
  RecoverDelay = 0;
  qCInfo(lcMixer) << "sound device found:" << Mixer1->CurrentDev()->Name.c_str();
  TaskTrayMini1->SetIcon(NIM_MODIFY, ProgramIcon(), TrayTip);
  ClearTickError();
  Wake();
  try {
    NudgeMasterVolume();
  } catch (const std::exception& Error) {
    // Gone again already: back to the first delay.
    ReportTickError(Error);
  }
}
