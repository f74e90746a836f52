#include "sound/alsa/AlsaMixerDriver.h"

#include "sound/alsa/AlsaDevice.h"
#include "sound/alsa/AlsaLib.h"
#include "support/Log.h"

#include <cstdarg>
#include <cstdio>

namespace {
// alsa-lib prints its own diagnostics to stderr. Failures reach the user as
// mixer errors instead, and a device that stays away is scanned every few
// seconds all day, which would fill the session's error log: its messages
// go to the mixer's debug log.
void ToLog(const char* File, int Line, const char* Function, int Error, const char* Format, ...) {
  if (!lcMixer().isDebugEnabled()) return;
  char Text[512];
  va_list Args;
  va_start(Args, Format);
  std::vsnprintf(Text, sizeof Text, Format, Args);
  va_end(Args);
  qCDebug(lcMixer) << "alsa-lib:" << File << Line << Function << Text
                   << (Error ? Alsa().snd_strerror(Error) : "");
}
}  // namespace

TAlsaMixerDriver::TAlsaMixerDriver() {
  if (AlsaLibLoaded()) Alsa().snd_lib_error_set_handler(ToLog);
}
TAlsaMixerDriver::TAlsaMixerDriver(std::vector<std::string> Names) : TAlsaMixerDriver() {
  FOnly = std::move(Names);
}
TAlsaMixerDriver::~TAlsaMixerDriver() = default;

// Without alsa-lib there is no device at all.
uint32_t TAlsaMixerDriver::GetNumDevs() {
  if (!AlsaLibLoaded()) {
    FNames.clear();
    return 0;
  }
  if (FOnly) {
    FNames = *FOnly;
    return static_cast<uint32_t>(FNames.size());
  }
  FNames = {"default"};
  for (int Card = -1; Alsa().snd_card_next(&Card) == 0 && Card >= 0;)
    FNames.push_back("hw:" + std::to_string(Card));
  return static_cast<uint32_t>(FNames.size());
}

TMMResult TAlsaMixerDriver::GetDevCaps(uint32_t DeviceID, TMixerCaps& Caps) {
  if (DeviceID >= FNames.size()) return MMSYSERR_BADDEVICEID;
  // The device is opened to learn its lines; Open takes it over when it
  // follows for the same ID, as it does in a scan.
  TMMResult Result;
  FProbe = TAlsaDevice::Open(FNames[DeviceID], Result);
  FProbeID = DeviceID;
  if (!FProbe) return Result;
  Caps = FProbe->Caps();
  return MMSYSERR_NOERROR;
}

TMMResult TAlsaMixerDriver::Open(HMIXER& Handle, uint32_t DeviceID, TMixerWindow* Window) {
  if (DeviceID >= FNames.size()) return MMSYSERR_BADDEVICEID;
  std::unique_ptr<TAlsaDevice> Dev;
  if (FProbe && FProbeID == DeviceID) {
    Dev = std::move(FProbe);
  } else {
    TMMResult Result;
    Dev = TAlsaDevice::Open(FNames[DeviceID], Result);
    if (!Dev) return Result;
  }
  FProbe.reset();
  Handle = FNextHandle++;
  Dev->Watch(Window, Handle);
  FDevices[Handle] = std::move(Dev);
  return MMSYSERR_NOERROR;
}

TMMResult TAlsaMixerDriver::Close(HMIXER Handle) {
  return FDevices.erase(Handle) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

TAlsaDevice* TAlsaMixerDriver::Find(HMIXER Handle) const {
  auto It = FDevices.find(Handle);
  return It == FDevices.end() ? nullptr : It->second.get();
}

TMMResult TAlsaMixerDriver::GetLineInfo(HMIXER Handle, TMixerLine& Line, uint32_t Flags) {
  TAlsaDevice* Dev = Find(Handle);
  return Dev ? Dev->GetLineInfo(Line, Flags) : MMSYSERR_INVALHANDLE;
}

TMMResult TAlsaMixerDriver::GetLineControls(HMIXER Handle, uint32_t LineID, TMixerControl* Controls,
                                            uint32_t Count) {
  TAlsaDevice* Dev = Find(Handle);
  return Dev ? Dev->GetLineControls(LineID, Controls, Count) : MMSYSERR_INVALHANDLE;
}

TMMResult TAlsaMixerDriver::GetControlDetails(HMIXER Handle, TMixerControlDetails& Details,
                                              uint32_t Flags) {
  TAlsaDevice* Dev = Find(Handle);
  return Dev ? Dev->GetDetails(Details, Flags) : MMSYSERR_INVALHANDLE;
}

TMMResult TAlsaMixerDriver::SetControlDetails(HMIXER Handle, const TMixerControlDetails& Details) {
  TAlsaDevice* Dev = Find(Handle);
  return Dev ? Dev->SetDetails(Details) : MMSYSERR_INVALHANDLE;
}
