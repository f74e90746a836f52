#pragma once
// The mixer driver over a sound server's native protocol (PulseAudio, and
// PipeWire through pipewire-pulse). It has one device, the user's current
// default output: a speakers line with a two-channel volume control and a
// mute control. When the default output changes, the same device follows
// it and reports the new values as control changes, so the mixer model
// never needs a new scan for it. A lost server, or one that leaves a write
// of ours unanswered for seconds (stopped, deadlocked), is a gone device;
// the next scan connects again.
//
// libpulse runs its own event thread. Its callbacks only update the cached
// sink and post messages; every value read is served from that cache, every
// write is sent without waiting for the reply, and a connection is only
// started by the caller: its outcome arrives as MM_MIXM_DEVICE_FOUND.
// Nothing on the caller's thread waits for the server. The cache has a lock
// of its own, held only while it changes: a read after a message never
// waits for the rest of the loop's turn, which holds the loop's lock.
#include "mixer/MixerDriver.h"
#include "sound/pulse/PulseVolume.h"

#include <QObject>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct pa_context;
struct pa_mainloop_api;
struct pa_operation;
struct pa_time_event;
struct pa_server_info;
struct pa_sink_info;
struct pa_threaded_mainloop;

class TPulseMixerDriver : public TMixerDriver {
 public:
  TPulseMixerDriver();
  ~TPulseMixerDriver() override;
  TPulseMixerDriver(const TPulseMixerDriver&) = delete;
  TPulseMixerDriver& operator=(const TPulseMixerDriver&) = delete;

  // Whether this desktop runs a sound server, even one that is not up yet
  // (it starts with the session, possibly after us): one is named in the
  // environment, its socket exists, or a server is installed.
  static bool ServerExpected();

  // The control IDs of the one line.
  static constexpr uint32_t VolumeID = 1;
  static constexpr uint32_t MuteID = 2;

  // Starts a connection when there is none (or the last one ended) and
  // tells whether a default output is known now.
  uint32_t GetNumDevs() override;
  void WatchDevices(TMixerWindow* Window) override;
  TMMResult GetDevCaps(uint32_t DeviceID, TMixerCaps& Caps) override;
  TMMResult Open(HMIXER& Handle, uint32_t DeviceID, TMixerWindow* Window) override;
  TMMResult Close(HMIXER Handle) override;
  TMMResult GetLineInfo(HMIXER Handle, TMixerLine& Line, uint32_t Flags) override;
  TMMResult GetLineControls(HMIXER Handle, uint32_t LineID, TMixerControl* Controls,
                            uint32_t Count) override;
  TMMResult GetControlDetails(HMIXER Handle, TMixerControlDetails& Details,
                              uint32_t Flags) override;
  TMMResult SetControlDetails(HMIXER Handle, const TMixerControlDetails& Details) override;

  // The name of the output the device stands for now; empty without one.
  std::string SinkName();

 private:
  struct TSink {
    uint32_t Index;
    std::string Name;
    std::string Description;
    pa_channel_map Map;
    pa_cvolume Volume;
    bool Muted = false;
  };
  // The last pair written and the sink volume it became: read back as
  // written while the sink still has that volume.
  struct TWritten {
    TPulsePair Pair;
    pa_cvolume Volume{};
    bool Valid = false;
  };
  // The sink's state after each write of ours since the server last
  // showed one we could take as current.
  struct TSentState {
    pa_cvolume Volume;
    bool Muted;
  };
  class TLock;
  class TState;
  // A message for the window opened with Handle, or for the watch.
  struct TMessage {
    HMIXER Handle;
    uint32_t Msg;
    uintptr_t LParam;
  };
  static constexpr HMIXER WatchHandle = 0;
  // Hands Messages on to the windows (GUI thread).
  void HandOn(const std::vector<TMessage>& Messages);

  void Connect();
  void Disconnect();
  bool Usable() const;
  bool Send(pa_operation* Operation);
  void AwaitAnswer();
  void DropAnswerTimer();
  TPulsePair Pair() const;
  TMMResult CheckRequest(HMIXER Handle, const TMixerControlDetails& Details,
                         uint32_t& Control) const;
  void PostAll(uint32_t Msg, uintptr_t LParam);
  void RequestServerInfo();
  void RequestSink();
  void WriteSent();

  // Loop thread.
  static void ContextState(pa_context* Context, void* Self);
  static void Event(pa_context* Context, int Type, uint32_t Index, void* Self);
  static void ServerInfo(pa_context* Context, const pa_server_info* Info, void* Self);
  static void SinkInfo(pa_context* Context, const pa_sink_info* Info, int Eol, void* Self);
  static void WriteDone(pa_context* Context, int Success, void* Self);
  static void NoAnswer(pa_mainloop_api* Api, pa_time_event* Event, const struct timeval* When,
                       void* Self);
  void Fail();
  void Adopt(const pa_sink_info& Info);
  void LoseDefault();
  bool ResendIfStale(const pa_sink_info& Info);

  // Lives on the GUI thread: the messages go there first.
  const std::unique_ptr<QObject> FRelay;
  pa_threaded_mainloop* FLoop = nullptr;
  // Guards every member below; taken after the loop's lock where both are.
  // Recursive: libpulse calls the state callback from inside a connect.
  std::recursive_mutex FState;
  int FHolds = 0;
  std::vector<TMessage> FOutbox;
  pa_context* FContext = nullptr;
  bool FReady = false;   // connected and subscribed
  bool FFailed = false;  // the connection ended
  bool FHasSink = false;
  std::string FDefaultName;  // as the server names it
  TSink FSink{};
  TWritten FWritten;
  int FPendingWrites = 0;
  std::vector<TSentState> FSent;
  int FResends = 0;
  // Runs while writes of ours await their answer.
  pa_time_event* FAnswerTimer = nullptr;
  std::map<HMIXER, TMixerWindow*> FWindows;
  TMixerWindow* FWatch = nullptr;
  HMIXER FNextHandle = 1;
};
