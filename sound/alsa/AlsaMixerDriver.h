#pragma once
// The mixer driver over alsa-lib. Device 0 is ALSA's "default" control
// device, then every card hw:N, unless the devices are named at
// construction. Change events are watched on the UI thread.
#include "mixer/MixerDriver.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TAlsaDevice;

class TAlsaMixerDriver : public TMixerDriver {
 public:
  TAlsaMixerDriver();
  // Exactly the ALSA control devices Names, in their order.
  explicit TAlsaMixerDriver(std::vector<std::string> Names);
  ~TAlsaMixerDriver() override;
  TAlsaMixerDriver(const TAlsaMixerDriver&) = delete;
  TAlsaMixerDriver& operator=(const TAlsaMixerDriver&) = delete;

  uint32_t GetNumDevs() override;
  TMMResult GetDevCaps(uint32_t DeviceID, TMixerCaps& Caps) override;
  TMMResult Open(HMIXER& Handle, uint32_t DeviceID, TMixerWindow* Window) override;
  TMMResult Close(HMIXER Handle) override;
  TMMResult GetLineInfo(HMIXER Handle, TMixerLine& Line, uint32_t Flags) override;
  TMMResult GetLineControls(HMIXER Handle, uint32_t LineID, TMixerControl* Controls,
                            uint32_t Count) override;
  TMMResult GetControlDetails(HMIXER Handle, TMixerControlDetails& Details,
                              uint32_t Flags) override;
  TMMResult SetControlDetails(HMIXER Handle, const TMixerControlDetails& Details) override;

 private:
  TAlsaDevice* Find(HMIXER Handle) const;

  std::optional<std::vector<std::string>> FOnly;  // the devices named at construction
  std::vector<std::string> FNames;                // ALSA names by device ID
  std::map<HMIXER, std::unique_ptr<TAlsaDevice>> FDevices;
  std::unique_ptr<TAlsaDevice> FProbe;  // opened by GetDevCaps
  uint32_t FProbeID = 0;
  HMIXER FNextHandle = 1;
};
