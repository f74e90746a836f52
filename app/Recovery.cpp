// Recovery from a lost master device (a USB card unplugged, the sound server
// restarted). The dead device is dropped at once, so that nothing keeps
// failing on it and its descriptors are no longer watched; then a single-shot
// timer scans the mixer again after 0.5 s, 1 s, 2 s, 4 s and every 5 s from
// then on, until a device with a speakers line answers, and the display is
// drawn from it as at creation. Nothing of this runs while the device is
// healthy. A loss is nobody's error: it is logged once and shown in the tray
// tip and as "-1", never in a box.
#include "app/Recovery.h"
#include "app/BuiltinLook.h"
#include "forms/TTimer.h"
#include "mixer/Mixers.h"
#include "support/Log.h"
#include "tray/TaskTrayMini.h"

#include <QCoreApplication>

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

int NextRecoverDelay(int Delay) { return std::min(Delay * 2, LongestDelay); }

TRecovery::TRecovery(QObject* Owner, TMixer* Mixer, TTaskTrayMini* Tray, std::function<void()> Lost,
                     std::function<void()> Found)
    : Timer_Recover(new TTimer(Owner, FirstDelay, false)),
      Mixer1(Mixer),
      TaskTrayMini1(Tray),
      OnLost(std::move(Lost)),
      OnFound(std::move(Found)) {
  Timer_Recover->OnTimer = [this] { Timer_RecoverTimer(); };
  Mixer1->OnDeviceGone = [this](TMixer*, TMixerDev* Dev) {
    if (Dev == Mixer1->CurrentDev()) DeviceFailed();
  };
}

bool TRecovery::IsDeviceGone(const std::exception& Error) {
  const auto* Mixer = dynamic_cast<const EMixerError*>(&Error);
  return Mixer && Mixer->ErrorCode == MMSYSERR_NODRIVER;
}

void TRecovery::Stop() {
  Stopped = true;
  Timer_Recover->SetEnabled(false);
}

void TRecovery::DeviceFailed() {
  if (Recovering() || Stopped) return;
  Mixer1->ClearDevs();
  AwaitDevice();
  OnLost();
}

void TRecovery::AwaitDevice() {
  if (Recovering() || Stopped) return;
  qCWarning(lcMixer) << "no sound device; looking for one again from time to time";
  TaskTrayMini1->SetIcon(IconModify, ProgramIcon(), NoDeviceTrayTip());
  RecoverDelay = FirstDelay;
  Timer_Recover->SetInterval(RecoverDelay);
  Timer_Recover->SetEnabled(true);
}

void TRecovery::Timer_RecoverTimer() {
  Timer_Recover->SetEnabled(false);
  if (Stopped || !Recovering()) return;
  Mixer1->Scan();
  if (!MasterAnswers(Mixer1)) {
    Mixer1->ClearDevs();
    RecoverDelay = NextRecoverDelay(RecoverDelay);
    Timer_Recover->SetInterval(RecoverDelay);
    Timer_Recover->SetEnabled(true);
    return;
  }
  RecoverDelay = 0;
  qCInfo(lcMixer) << "sound device found:" << Mixer1->CurrentDev()->Name.c_str();
  TaskTrayMini1->SetIcon(IconModify, ProgramIcon(), TrayTip);
  OnFound();
}
