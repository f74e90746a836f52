#pragma once
// The platform mixer operations the mixer model is built on: devices, their
// destination and source lines, the controls of a line and their values, and
// change messages delivered to a window object through the event loop.
// Result codes and type codes keep the numbers of the classic mixer API.
#include <QObject>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

using TMMResult = uint32_t;
// A device opened by a driver; never 0.
using HMIXER = uintptr_t;

enum : TMMResult {
  MMSYSERR_NOERROR = 0,
  MMSYSERR_ERROR = 1,
  MMSYSERR_BADDEVICEID = 2,
  MMSYSERR_INVALHANDLE = 5,
  MMSYSERR_NODRIVER = 6,
  MMSYSERR_NOMEM = 7,
  MMSYSERR_INVALFLAG = 10,
  MMSYSERR_INVALPARAM = 11,
  MIXERR_INVALLINE = 1024,
  MIXERR_INVALCONTROL = 1025,
};

// Messages a driver posts to the window named at Open: WParam is the device
// handle, LParam the line ID, the control ID, or 0.
enum : uint32_t {
  MM_MIXM_LINE_CHANGE = 0x3D0,
  MM_MIXM_CONTROL_CHANGE = 0x3D1,
  // Ours: the device went away; every value operation on it fails from now on.
  MM_MIXM_DEVICE_GONE = 0x8001,
  // Ours, to the window given to WatchDevices (WParam and LParam 0): a device
  // that the last GetNumDevs did not count has come; a new scan finds it.
  MM_MIXM_DEVICE_FOUND = 0x8002,
};

// GetLineInfo flags.
enum : uint32_t {
  MIXER_GETLINEINFOF_DESTINATION = 0,
  MIXER_GETLINEINFOF_SOURCE = 1,
};

// GetControlDetails flags.
enum : uint32_t {
  MIXER_GETCONTROLDETAILSF_VALUE = 0,
  MIXER_GETCONTROLDETAILSF_LISTTEXT = 1,
};

// Line component types.
enum : uint32_t {
  MIXERLINE_COMPONENTTYPE_DST_UNDEFINED = 0,
  MIXERLINE_COMPONENTTYPE_DST_DIGITAL = 1,
  MIXERLINE_COMPONENTTYPE_DST_LINE = 2,
  MIXERLINE_COMPONENTTYPE_DST_MONITOR = 3,
  MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 4,
  MIXERLINE_COMPONENTTYPE_DST_HEADPHONES = 5,
  MIXERLINE_COMPONENTTYPE_DST_TELEPHONE = 6,
  MIXERLINE_COMPONENTTYPE_DST_WAVEIN = 7,
  MIXERLINE_COMPONENTTYPE_DST_VOICEIN = 8,
  MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED = 0x1000,
  MIXERLINE_COMPONENTTYPE_SRC_DIGITAL = 0x1001,
  MIXERLINE_COMPONENTTYPE_SRC_LINE = 0x1002,
  MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE = 0x1003,
  MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER = 0x1004,
  MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC = 0x1005,
  MIXERLINE_COMPONENTTYPE_SRC_TELEPHONE = 0x1006,
  MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER = 0x1007,
  MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x1008,
  MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY = 0x1009,
  MIXERLINE_COMPONENTTYPE_SRC_ANALOG = 0x100A,
};

// Line target types.
enum : uint32_t {
  MIXERLINE_TARGETTYPE_UNDEFINED = 0,
  MIXERLINE_TARGETTYPE_WAVEOUT = 1,
  MIXERLINE_TARGETTYPE_WAVEIN = 2,
};

// Control types (those a driver of ours reports; the model knows them all).
enum : uint32_t {
  MIXERCONTROL_CONTROLTYPE_CUSTOM = 0x00000000,
  MIXERCONTROL_CONTROLTYPE_BASS = 0x50030002,
  MIXERCONTROL_CONTROLTYPE_TREBLE = 0x50030003,
  MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001,
  MIXERCONTROL_CONTROLTYPE_MUTE = 0x20010002,
  MIXERCONTROL_CONTROLTYPE_BASS_BOOST = 0x20012277,
};

// Control flags.
enum : uint32_t {
  MIXERCONTROL_CONTROLF_UNIFORM = 0x00000001,
  MIXERCONTROL_CONTROLF_MULTIPLE = 0x00000002,
  MIXERCONTROL_CONTROLF_DISABLED = 0x80000000,
};

// Fixed-size name fields: a text fills its field and is NUL-terminated only
// when shorter, so a reader must not rely on the NUL.
struct TMixerCaps {
  char szPname[32];
  uint32_t cDestinations;
};

struct TMixerLineTarget {
  uint32_t dwType;
  char szPname[32];
};

struct TMixerLine {
  uint32_t dwDestination;  // in: destination index
  uint32_t dwSource;       // in: source index (source queries only)
  uint32_t dwLineID;
  uint32_t dwComponentType;
  uint32_t cChannels;
  uint32_t cConnections;
  uint32_t cControls;
  char szShortName[16];
  char szName[64];
  TMixerLineTarget Target;
};

struct TMixerControl {
  uint32_t dwControlID;
  uint32_t dwControlType;
  uint32_t fdwControl;
  uint32_t cMultipleItems;
  char szShortName[16];
  char szName[64];
  uint8_t Bounds[24];
  uint8_t Metrics[24];
};

// Fills a driver's name field: NUL-terminated, cut at a UTF-8 character
// boundary when the text is too long.
template <size_t N>
void SetMixerField(char (&Field)[N], const std::string& Text) {
  std::memset(Field, 0, N);
  size_t Length = std::min(Text.size(), N - 1);
  while (Length > 0 && Length < Text.size() &&
         (static_cast<unsigned char>(Text[Length]) & 0xC0) == 0x80)
    --Length;
  std::memcpy(Field, Text.data(), Length);
}

// Stores a 32-bit value into a control's Bounds or Metrics block.
inline void PutMixerUInt32(uint8_t* Block, size_t Offset, uint32_t Value) {
  std::memcpy(Block + Offset, &Value, 4);
}

// One entry of a control's item names: 72 bytes.
struct TMixerListText {
  uint32_t dwParam1;
  uint32_t dwParam2;
  char szName[64];
};
static_assert(sizeof(TMixerListText) == 72);

struct TMixerControlDetails {
  uint32_t dwControlID;
  uint32_t cChannels;
  uint32_t cMultipleItems;  // 0 unless the control has multiple items
  uint32_t cbDetails;       // bytes per value: 4, or 72 for list texts
  void* paDetails;          // cChannels * max(1, cMultipleItems) values
};

// Receives the change messages of the devices it was named for at Open.
// Messages arrive through the Qt event loop on the thread of the object;
// those still queued when it is destroyed are dropped.
class TMixerWindow : public QObject {
 public:
  explicit TMixerWindow(QObject* Parent = nullptr) : QObject(Parent) {}
  std::function<void(uint32_t Msg, uintptr_t WParam, uintptr_t LParam)> OnMessage;
  virtual void WndProc(uint32_t Msg, uintptr_t WParam, uintptr_t LParam) {
    if (OnMessage) OnMessage(Msg, WParam, LParam);
  }
};

// Queues a message for Window; it is handled after the caller returns to the
// event loop, never inside the call that caused it.
inline void PostMixerMessage(TMixerWindow* Window, uint32_t Msg, uintptr_t WParam,
                             uintptr_t LParam) {
  if (!Window) return;
  QMetaObject::invokeMethod(
      Window, [Window, Msg, WParam, LParam] { Window->WndProc(Msg, WParam, LParam); },
      Qt::QueuedConnection);
}

class TMixerDriver {
 public:
  virtual ~TMixerDriver() = default;
  // Device IDs are 0 .. GetNumDevs() - 1. Never waits for another process: a
  // driver that is still connecting counts what it knows now and reports
  // the rest through WatchDevices.
  virtual uint32_t GetNumDevs() = 0;
  // Window (nullptr: none) receives MM_MIXM_DEVICE_FOUND from now on; it must
  // outlive the watch. A driver that learns of devices only when asked
  // posts nothing.
  virtual void WatchDevices(TMixerWindow* Window) { (void)Window; }
  virtual TMMResult GetDevCaps(uint32_t DeviceID, TMixerCaps& Caps) = 0;
  // Window nullptr: no change messages. The window must outlive the handle.
  virtual TMMResult Open(HMIXER& Handle, uint32_t DeviceID, TMixerWindow* Window) = 0;
  virtual TMMResult Close(HMIXER Handle) = 0;
  // Line.dwDestination (and for MIXER_GETLINEINFOF_SOURCE Line.dwSource) in,
  // the rest out.
  virtual TMMResult GetLineInfo(HMIXER Handle, TMixerLine& Line, uint32_t Flags) = 0;
  // All Count controls of the line; Count is the line's cControls.
  virtual TMMResult GetLineControls(HMIXER Handle, uint32_t LineID, TMixerControl* Controls,
                                    uint32_t Count) = 0;
  virtual TMMResult GetControlDetails(HMIXER Handle, TMixerControlDetails& Details,
                                      uint32_t Flags) = 0;
  // Success posts MM_MIXM_CONTROL_CHANGE to every window of the device when
  // the values changed.
  virtual TMMResult SetControlDetails(HMIXER Handle, const TMixerControlDetails& Details) = 0;
};
