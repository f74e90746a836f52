/*
 * Presents a mixer driver with no devices: the count is 0 and each other request returns an error
 * code, so no handle is ever given out. Calls that take a device number answer
 * MMSYSERR_BADDEVICEID, those that take a handle MMSYSERR_INVALHANDLE.
 */
#include "platform/AlsaMixerDriver.h"

class TAlsaDevice {};

TAlsaMixerDriver::TAlsaMixerDriver() = default;
TAlsaMixerDriver::~TAlsaMixerDriver() = default;
uint32_t TAlsaMixerDriver::GetNumDevs() { return 0; }
TMMResult TAlsaMixerDriver::GetDevCaps(uint32_t, TMixerCaps&) { return MMSYSERR_BADDEVICEID; }
// Leaves the handle argument unwritten, so only the result tells the caller there is none.
TMMResult TAlsaMixerDriver::Open(HMIXER&, uint32_t, TMixerWindow*) { return MMSYSERR_BADDEVICEID; }
TMMResult TAlsaMixerDriver::Close(HMIXER) { return MMSYSERR_INVALHANDLE; }
TMMResult TAlsaMixerDriver::GetLineInfo(HMIXER, TMixerLine&, uint32_t) { return MMSYSERR_INVALHANDLE; }
TMMResult TAlsaMixerDriver::GetLineControls(HMIXER, uint32_t, TMixerControl*, uint32_t) { return MMSYSERR_INVALHANDLE; }
TMMResult TAlsaMixerDriver::GetControlDetails(HMIXER, TMixerControlDetails&, uint32_t) { return MMSYSERR_INVALHANDLE; }
TMMResult TAlsaMixerDriver::SetControlDetails(HMIXER, const TMixerControlDetails&) { return MMSYSERR_INVALHANDLE; }
TAlsaDevice* TAlsaMixerDriver::Find(HMIXER) const { return nullptr; }
