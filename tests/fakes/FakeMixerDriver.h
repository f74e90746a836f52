#pragma once
// A scripted mixer driver: devices, destination and source lines, controls
// and their values are plain data a test builds and inspects. Any call can
// fail with a chosen code; change messages (for writes through the driver
// and for outside changes) are posted through the event loop.
#include "mixer/MixerDriver.h"

#include <QPointer>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

enum TFakeMixerCall {
  fmGetDevCaps,
  fmOpen,
  fmClose,
  fmGetLineInfo,
  fmGetLineControls,
  fmGetControlDetails,
  fmSetControlDetails,
  fmCallCount,
};

struct TFakeControl {
  TMixerControl Info{};
  // The control's natural values: channels (1 when uniform) times items.
  std::vector<uint32_t> Values;
  std::vector<TMixerListText> Texts;
};

struct TFakeLine {
  TMixerLine Info{};
  TMMResult InfoResult = MMSYSERR_NOERROR;      // GetLineInfo of this line
  TMMResult ControlsResult = MMSYSERR_NOERROR;  // GetLineControls of this line
  std::deque<TFakeControl> Controls;

  TFakeControl& AddControl(uint32_t ControlType, const std::string& Name,
                           std::vector<uint32_t> Values, uint32_t Flags = 0,
                           uint32_t MultipleItems = 0);
};

struct TFakeDestination : TFakeLine {
  std::deque<TFakeLine> Sources;
  TFakeLine& AddSource(uint32_t ComponentType, const std::string& Name, uint32_t Channels = 2);
};

struct TFakeDevice {
  std::string Name;
  TMMResult CapsResult = MMSYSERR_NOERROR;
  TMMResult OpenResult = MMSYSERR_NOERROR;
  bool Gone = false;  // value operations fail with MMSYSERR_NODRIVER
  std::deque<TFakeDestination> Dests;

  TFakeDestination& AddDestination(uint32_t ComponentType, const std::string& Name,
                                   uint32_t Channels = 2);
  TFakeControl* FindControl(uint32_t ControlID);
  TFakeLine* FindLine(uint32_t LineID);
  // The usual device's controls.
  TFakeControl& Volume() { return Dests[0].Controls[0]; }
  TFakeControl& Mute() { return Dests[0].Controls[1]; }
};

// Copies Text into a fixed field, cut at the field's end without a NUL when
// it does not fit (as a platform field would be).
void SetFakeField(char* Field, size_t Size, const std::string& Text);

class TFakeMixerDriver : public TMixerDriver {
 public:
  std::deque<TFakeDevice> Devices;
  // A non-zero code makes every call of that kind fail with it.
  std::array<TMMResult, fmCallCount> Fail{};
  // Calls made, successful or not.
  std::array<int, fmCallCount> Calls{};
  int Reads() const { return Calls[fmGetControlDetails]; }
  int Writes() const { return Calls[fmSetControlDetails]; }
  int OpenHandles() const { return static_cast<int>(FHandles.size()); }
  TMixerControlDetails LastDetails{};  // the last value request, read or write

  TFakeDevice& AddDevice(const std::string& Name);
  // One device with a stereo speakers line carrying a volume control (two
  // values) and a uniform mute control: Volume() and Mute().
  TFakeDevice& AddUsualDevice(uint32_t Left = 32768, uint32_t Right = 32768, bool Muted = false);

  // Another program changes a control: posts a control change to every
  // window of the device when the values differ.
  void OutsideChange(TFakeDevice& Dev, TFakeControl& Ctrl, std::vector<uint32_t> Values);
  void PostLineChange(TFakeDevice& Dev, uint32_t LineID);
  // The device stops working and says so to its windows.
  void RemoveDevice(TFakeDevice& Dev);
  // Posts a raw message to every window of the device, with each handle.
  void Post(TFakeDevice& Dev, uint32_t Msg, uintptr_t LParam);
  // Tells the watching window that a device has come, as a driver that
  // connects in the background does.
  void ReportFound();
  TMixerWindow* Watching() const { return FWatch.data(); }

  uint32_t GetNumDevs() override;
  void WatchDevices(TMixerWindow* Window) override { FWatch = Window; }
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
  struct TOpen {
    TFakeDevice* Dev;
    QPointer<TMixerWindow> Window;
  };
  TMMResult Begin(TFakeMixerCall Call);
  TFakeDevice* DeviceOf(HMIXER Handle);
  std::map<HMIXER, TOpen> FHandles;
  HMIXER FNextHandle = 0x100;
  QPointer<TMixerWindow> FWatch;
};
