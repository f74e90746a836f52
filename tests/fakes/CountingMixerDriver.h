#pragma once
// Passes every call on to a real driver and counts the writes that reach it,
// so that a test or a benchmark can prove that nothing was written.
#include "mixer/MixerDriver.h"

class TCountingMixerDriver : public TMixerDriver {
 public:
  explicit TCountingMixerDriver(TMixerDriver* Real) : Real(Real) {}
  int64_t Writes = 0;
  uint32_t GetNumDevs() override { return Real->GetNumDevs(); }
  void WatchDevices(TMixerWindow* Window) override { Real->WatchDevices(Window); }
  TMMResult GetDevCaps(uint32_t Id, TMixerCaps& Caps) override {
    return Real->GetDevCaps(Id, Caps);
  }
  TMMResult Open(HMIXER& H, uint32_t Id, TMixerWindow* W) override { return Real->Open(H, Id, W); }
  TMMResult Close(HMIXER H) override { return Real->Close(H); }
  TMMResult GetLineInfo(HMIXER H, TMixerLine& L, uint32_t F) override {
    return Real->GetLineInfo(H, L, F);
  }
  TMMResult GetLineControls(HMIXER H, uint32_t Id, TMixerControl* C, uint32_t N) override {
    return Real->GetLineControls(H, Id, C, N);
  }
  TMMResult GetControlDetails(HMIXER H, TMixerControlDetails& D, uint32_t F) override {
    return Real->GetControlDetails(H, D, F);
  }
  TMMResult SetControlDetails(HMIXER H, const TMixerControlDetails& D) override {
    ++Writes;
    return Real->SetControlDetails(H, D);
  }

 private:
  TMixerDriver* Real;
};
