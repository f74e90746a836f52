// Recovery from a lost master device (a USB card unplugged, the sound server
// restarted). The dead device is dropped at once, so that nothing keeps
// failing on it and its descriptors are no longer watched; then a single-shot
// timer scans the mixer again after 0.5 s, 1 s, 2 s, 4 s and every 5 s from
// then on, and at once when the driver reports a device (a sound server
// that answers again), until a device with a speakers line answers, and the
// display is drawn from it as at creation. No scan waits for the server.
// Nothing of this runs while the device is healthy. A loss is nobody's
// error: it is logged once and shown in the tray tip and as "-1", never in
// a box.
#include "app/Recovery.h"
#include "app/BuiltinLook.h"
#include "forms/TTimer.h"
#include "mixer/Mixers.h"
#include "platform/Platform.h"
#include "support/Log.h"
#include "tray/TaskTrayMini.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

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

QString ProgramTrayTip(std::optional<int> Volume) {
  QString Tip = TrayTip;
  if (Volume) Tip += QStringLiteral(" %1%").arg(*Volume);
  const QString& Note = Platform().TrayNote();
  return Note.isEmpty() ? Tip : Tip + QStringLiteral(": ") + Note;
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
  Mixer1->OnDeviceFound = [this](TMixer*) { Timer_RecoverTimer(); };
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
  Announce();
  Schedule(FirstDelay);
  OnLost();
}

void TRecovery::AwaitDevice() {
  if (Recovering() || Stopped) return;
  Announced = false;
  Schedule(FirstDelay);
}

void TRecovery::Announce() {
  if (Announced) return;
  Announced = true;
  qCWarning(lcMixer) << "no sound device; looking for one again from time to time";
  TaskTrayMini1->SetIcon(IconModify, ProgramIcon(), NoDeviceTrayTip());
}

void TRecovery::Schedule(int Delay) {
  RecoverDelay = Delay;
  Timer_Recover->SetInterval(RecoverDelay);
  Timer_Recover->SetEnabled(true);
}

void TRecovery::Timer_RecoverTimer() {
  if (Stopped || !Recovering()) return;
  Timer_Recover->SetEnabled(false);
  Mixer1->Scan();
  if (!MasterAnswers(Mixer1)) {
    Mixer1->ClearDevs();
    Announce();
    Schedule(NextRecoverDelay(RecoverDelay));
    return;
  }
  RecoverDelay = 0;
  if (std::exchange(Announced, false)) {
    qCInfo(lcMixer) << "sound device found:" << Mixer1->CurrentDev()->Name.c_str();
    TaskTrayMini1->SetIcon(IconModify, ProgramIcon(), ProgramTrayTip());
  }
  OnFound();
}
