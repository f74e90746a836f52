#include "sound/pulse/PulseMixerDriver.h"

#include "support/Log.h"

#include <pulse/pulseaudio.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {
// A write of ours unanswered for this long means a server that has stopped
// (a stopped or deadlocked process): its device is taken as gone.
constexpr int AnswerTimeoutMs = 3000;
// The states of our writes kept for recognising a stale report: a server
// that falls further behind than this is not followed write by write.
constexpr size_t MaxSentStates = 32;
// pipewire-pulse keeps volumes as floats: what it reports back may differ
// from what was written by a unit.
constexpr pa_volume_t RoundTripSlack = 2;
// A sink showing an earlier write of ours gets the last one again at most
// this many times in a row.
constexpr int MaxResends = 3;

// The larger minus the smaller, since the volumes are unsigned and a plain difference could wrap.
// With a slack of 2, 100 and 98 are near, 100 and 97 are not.
bool Near(const pa_cvolume& A, const pa_cvolume& B) {
  if (A.channels != B.channels) return false;
  for (unsigned I = 0; I < A.channels; ++I)
    if (std::max(A.values[I], B.values[I]) - std::min(A.values[I], B.values[I]) > RoundTripSlack)
      return false;
  return true;
}

// Giving up the reference does not cancel the operation: its callback still comes. Null means that
// the request could not be made.
void Drop(pa_operation* Operation) {
  if (Operation) pa_operation_unref(Operation);
}
}  // namespace

// Holds the loop's lock for a scope. Callbacks run on the loop thread with the same lock held, so
// they cannot interleave with a method that has it, except while WaitFor waits.
class TPulseMixerDriver::TLock {
 public:
  explicit TLock(pa_threaded_mainloop* Loop) : FLoop(Loop) { pa_threaded_mainloop_lock(FLoop); }
  ~TLock() { pa_threaded_mainloop_unlock(FLoop); }
  TLock(const TLock&) = delete;
  TLock& operator=(const TLock&) = delete;

 private:
  pa_threaded_mainloop* FLoop;
};

// Holds the cache's lock; the messages queued meanwhile are posted once the
// outermost hold has ended, so that the thread they wake does not find the
// lock still held. They go to the relay, which outlives every window, and
// reach the windows still open when it hands them on.
class TPulseMixerDriver::TState {
 public:
  explicit TState(TPulseMixerDriver& D) : D(D) {
    D.FState.lock();
    ++D.FHolds;
  }
  ~TState() {
    std::vector<TMessage> Out;
    if (--D.FHolds == 0) Out.swap(D.FOutbox);
    D.FState.unlock();
    if (Out.empty()) return;
    TPulseMixerDriver* Driver = &D;
    QMetaObject::invokeMethod(
        D.FRelay.get(), [Driver, Out = std::move(Out)] { Driver->HandOn(Out); },
        Qt::QueuedConnection);
  }
  TState(const TState&) = delete;
  TState& operator=(const TState&) = delete;

 private:
  TPulseMixerDriver& D;
};

TPulseMixerDriver::TPulseMixerDriver() : FRelay(std::make_unique<QObject>()) {
  FLoop = pa_threaded_mainloop_new();
  if (FLoop && pa_threaded_mainloop_start(FLoop) < 0) {
    pa_threaded_mainloop_free(FLoop);
    FLoop = nullptr;
  }
  if (!FLoop) qCWarning(lcMixer) << "cannot start the sound server connection's thread";
}

TPulseMixerDriver::~TPulseMixerDriver() {
  if (!FLoop) return;
  {
    TLock Lock(FLoop);
    const TState State(*this);
    Disconnect();
  }
  pa_threaded_mainloop_stop(FLoop);
  pa_threaded_mainloop_free(FLoop);
}

// Looks for signs of a server without connecting: a configured address, the socket in the runtime
// directory, or an installed server program.
bool TPulseMixerDriver::ServerExpected() {
  if (!qEnvironmentVariableIsEmpty("PULSE_SERVER")) return true;
  const QString Runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!Runtime.isEmpty() && QFileInfo::exists(Runtime + QStringLiteral("/pulse/native")))
    return true;
  for (const char* Server : {"pipewire-pulse", "pulseaudio"})
    if (!QStandardPaths::findExecutable(QString::fromLatin1(Server)).isEmpty()) return true;
  return false;
}

// --- connection (UI thread, loop locked) ---

void TPulseMixerDriver::Connect() {
  if (!FLoop || (FContext && !FFailed)) return;
  Disconnect();
  pa_proplist* Props = pa_proplist_new();
  pa_proplist_sets(Props, PA_PROP_APPLICATION_NAME, "Murel");
  pa_proplist_sets(Props, PA_PROP_APPLICATION_ID, "murel");
  pa_proplist_sets(Props, PA_PROP_APPLICATION_ICON_NAME, "murel");
  FContext = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(FLoop), "Murel", Props);
  pa_proplist_free(Props);
  if (!FContext) return;
  pa_context_set_state_callback(FContext, ContextState, this);
  pa_context_set_subscribe_callback(
      FContext,
      [](pa_context* C, pa_subscription_event_type_t T, uint32_t I, void* S) { Event(C, T, I, S); },
      this);
  // A desktop's server is started by its session; one of our own would
  // outlive us and hide the real one.
  if (pa_context_connect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    qCDebug(lcMixer) << "no sound server:" << pa_strerror(pa_context_errno(FContext));
    FFailed = true;
  }
}

void TPulseMixerDriver::Disconnect() {
  DropAnswerTimer();
  if (FContext) {
    pa_context_set_state_callback(FContext, nullptr, nullptr);
    pa_context_set_subscribe_callback(FContext, nullptr, nullptr);
    // Cancels every request still on its way: no callback of it comes.
    pa_context_disconnect(FContext);
    pa_context_unref(FContext);
    FContext = nullptr;
  }
  FReady = FFailed = FHasSink = false;
  FDefaultName.clear();
  FPendingWrites = 0;
  FWritten = {};
  FSent.clear();
  FResends = 0;
}

bool TPulseMixerDriver::Usable() const { return FReady && FHasSink && !FFailed; }

void TPulseMixerDriver::PostAll(uint32_t Msg, uintptr_t LParam) {
  for (const auto& Open : FWindows) FOutbox.push_back({Open.first, Msg, LParam});
}

void TPulseMixerDriver::HandOn(const std::vector<TMessage>& Messages) {
  for (const TMessage& M : Messages) {
    TMixerWindow* Window = nullptr;
    {
      const TState State(*this);
      if (M.Handle == WatchHandle) {
        Window = FWatch;
      } else if (const auto Open = FWindows.find(M.Handle); Open != FWindows.end()) {
        Window = Open->second;
      }
    }
    if (Window) Window->WndProc(M.Msg, M.Handle, M.LParam);
  }
}

// Counts a write on its way and makes sure its answer is awaited.
bool TPulseMixerDriver::Send(pa_operation* Operation) {
  if (!Operation) return false;
  pa_operation_unref(Operation);
  if (FPendingWrites++ == 0) AwaitAnswer();
  return true;
}

// (Re)starts the time the server has for answering the oldest write.
void TPulseMixerDriver::AwaitAnswer() {
  DropAnswerTimer();
  pa_mainloop_api* Api = pa_threaded_mainloop_get_api(FLoop);
  timeval When{};
  pa_timeval_add(pa_gettimeofday(&When),
                 static_cast<pa_usec_t>(AnswerTimeoutMs) * PA_USEC_PER_MSEC);
  FAnswerTimer = Api->time_new(Api, &When, NoAnswer, this);
}

void TPulseMixerDriver::DropAnswerTimer() {
  if (!FAnswerTimer) return;
  pa_mainloop_api* Api = pa_threaded_mainloop_get_api(FLoop);
  Api->time_free(FAnswerTimer);
  FAnswerTimer = nullptr;
}

void TPulseMixerDriver::RequestServerInfo() {
  Drop(pa_context_get_server_info(FContext, ServerInfo, this));
}

void TPulseMixerDriver::RequestSink() {
  Drop(pa_context_get_sink_info_by_index(FContext, FSink.Index, SinkInfo, this));
}

// Gives back the pair as it was written while the sink still holds the volume made from it, so
// rounding in the conversion does not show. Once the volume has moved beyond the slack, the pair
// is computed from the sink.
TPulsePair TPulseMixerDriver::Pair() const {
  if (FWritten.Valid && Near(FSink.Volume, FWritten.Volume)) return FWritten.Pair;
  return PulsePairOf(FSink.Volume, FSink.Map);
}

std::string TPulseMixerDriver::SinkName() {
  if (!FLoop) return {};
  const TState State(*this);
  return FHasSink ? FSink.Name : std::string();
}

// --- loop thread ---

void TPulseMixerDriver::ContextState(pa_context* Context, void* Self) {
  auto* D = static_cast<TPulseMixerDriver*>(Self);
  const TState State(*D);
  switch (pa_context_get_state(Context)) {
    case PA_CONTEXT_READY:
      Drop(pa_context_subscribe(Context,
                                static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK |
                                                                    PA_SUBSCRIPTION_MASK_SERVER),
                                nullptr, nullptr));
      D->FReady = true;
      D->RequestServerInfo();
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      if (D->FReady)
        qCWarning(lcMixer) << "lost the sound server:" << pa_strerror(pa_context_errno(Context));
      D->Fail();
      break;
    default:
      break;
  }
}

void TPulseMixerDriver::Fail() {
  const bool Had = FHasSink;
  FReady = false;
  FFailed = true;
  FHasSink = false;
  DropAnswerTimer();
  if (Had) PostAll(MM_MIXM_DEVICE_GONE, 0);
}

// The server has left a write of ours unanswered: it holds the connection
// but does nothing (stopped, deadlocked). It is dropped, which also frees
// the writes queued for it; the next scan connects again, and that
// connection is answered once the server runs again.
void TPulseMixerDriver::NoAnswer(pa_mainloop_api*, pa_time_event*, const timeval*, void* Self) {
  auto* D = static_cast<TPulseMixerDriver*>(Self);
  const TState State(*D);
  qCWarning(lcMixer) << "the sound server does not answer";
  D->Fail();
  D->Disconnect();
}

void TPulseMixerDriver::Event(pa_context*, int Type, uint32_t Index, void* Self) {
  auto* D = static_cast<TPulseMixerDriver*>(Self);
  const TState State(*D);
  const int Facility = Type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  const int Kind = Type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if (Facility == PA_SUBSCRIPTION_EVENT_SERVER) return D->RequestServerInfo();
  if (Facility != PA_SUBSCRIPTION_EVENT_SINK) return;
  if (!D->FHasSink || Kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
    // A sink came or went: the default output may be another now.
    if (!D->FHasSink || Index == D->FSink.Index) D->RequestServerInfo();
    return;
  }
  // Our own writes are looked at once the last of them is done.
  if (Index == D->FSink.Index && D->FPendingWrites == 0) D->RequestSink();
}

void TPulseMixerDriver::ServerInfo(pa_context* Context, const pa_server_info* Info, void* Self) {
  auto* D = static_cast<TPulseMixerDriver*>(Self);
  const TState State(*D);
  if (!Info) return;
  const std::string Name = Info->default_sink_name ? Info->default_sink_name : "";
  if (Name == D->FDefaultName && D->FHasSink) return;
  D->FDefaultName = Name;
  if (Name.empty()) return D->LoseDefault();
  Drop(pa_context_get_sink_info_by_name(Context, Name.c_str(), SinkInfo, Self));
}

void TPulseMixerDriver::SinkInfo(pa_context*, const pa_sink_info* Info, int Eol, void* Self) {
  auto* D = static_cast<TPulseMixerDriver*>(Self);
  const TState State(*D);
  if (Eol < 0) {
    // The default output named by the server does not exist (yet).
    if (!D->FHasSink) D->LoseDefault();
    return;
  }
  if (!Info || D->FDefaultName != Info->name) return;
  D->Adopt(*Info);
}

void TPulseMixerDriver::Adopt(const pa_sink_info& Info) {
  const bool Switch = !FHasSink || Info.index != FSink.Index;
  FSink.Description = Info.description ? Info.description : Info.name;
  FSink.Map = Info.channel_map;
  // While writes of ours are on their way, what the server says is older
  // than what we wrote; it is asked again once they are done.
  if (!Switch && FPendingWrites > 0) return;
  if (!Switch && ResendIfStale(Info)) return;
  FSent.clear();
  const bool Had = FHasSink;
  const TPulsePair Before = Pair();
  const bool WasMuted = FSink.Muted;
  FSink.Index = Info.index;
  FSink.Name = Info.name;
  FSink.Volume = Info.volume;
  FSink.Muted = Info.mute != 0;
  FHasSink = true;
  if (Switch) {
    FWritten = {};
    FPendingWrites = 0;
    DropAnswerTimer();
    FResends = 0;
    qCInfo(lcMixer) << "default output:" << Info.name;
  }
  if (!Had) {
    if (FWatch) FOutbox.push_back({WatchHandle, MM_MIXM_DEVICE_FOUND, 0});
    return;
  }
  if (Pair() != Before) PostAll(MM_MIXM_CONTROL_CHANGE, VolumeID);
  if (FSink.Muted != WasMuted) PostAll(MM_MIXM_CONTROL_CHANGE, MuteID);
}

// pipewire-pulse compares a write with the sink's state before applying it,
// and that state may still lag behind an earlier write of ours: of two quick
// writes (41, then 40) the second is taken for no change and dropped, and
// the sink stays at 41. A sink showing an earlier write of ours is therefore
// not another program's change: the last state we wrote is sent again.
bool TPulseMixerDriver::ResendIfStale(const pa_sink_info& Info) {
  const bool Current = Near(Info.volume, FSink.Volume) && (Info.mute != 0) == FSink.Muted;
  const bool Earlier = std::any_of(FSent.begin(), FSent.end(), [&](const TSentState& S) {
    return Near(Info.volume, S.Volume) && (Info.mute != 0) == S.Muted;
  });
  if (Current || !Earlier || FResends >= MaxResends) {
    FResends = 0;
    return false;
  }
  ++FResends;
  Send(pa_context_set_sink_volume_by_index(FContext, FSink.Index, &FSink.Volume, WriteDone, this));
  Send(pa_context_set_sink_mute_by_index(FContext, FSink.Index, FSink.Muted, WriteDone, this));
  return true;
}

void TPulseMixerDriver::LoseDefault() {
  const bool Had = FHasSink;
  FHasSink = false;
  if (Had) {
    qCWarning(lcMixer) << "no default output any more";
    PostAll(MM_MIXM_DEVICE_GONE, 0);
  }
}

void TPulseMixerDriver::WriteDone(pa_context* Context, int Success, void* Self) {
  auto* D = static_cast<TPulseMixerDriver*>(Self);
  const TState State(*D);
  if (!Success)
    qCWarning(lcMixer) << "the sound server refused a change:"
                       << pa_strerror(pa_context_errno(Context));
  if (D->FPendingWrites == 0) return;
  if (--D->FPendingWrites > 0) return D->AwaitAnswer();  // it answers, if slowly
  D->DropAnswerTimer();
  if (D->Usable()) D->RequestSink();
}

// --- the mixer device (UI thread) ---

uint32_t TPulseMixerDriver::GetNumDevs() {
  if (!FLoop) return 0;
  TLock Lock(FLoop);
  const TState State(*this);
  Connect();
  return Usable() ? 1 : 0;
}

void TPulseMixerDriver::WatchDevices(TMixerWindow* Window) {
  if (!FLoop) return;
  const TState State(*this);
  FWatch = Window;
}

TMMResult TPulseMixerDriver::GetDevCaps(uint32_t DeviceID, TMixerCaps& Caps) {
  if (!FLoop) return MMSYSERR_NODRIVER;
  const TState State(*this);
  if (DeviceID != 0 || !Usable()) return MMSYSERR_BADDEVICEID;
  SetMixerField(Caps.szPname, FSink.Description);
  Caps.cDestinations = 1;
  return MMSYSERR_NOERROR;
}

TMMResult TPulseMixerDriver::Open(HMIXER& Handle, uint32_t DeviceID, TMixerWindow* Window) {
  if (!FLoop) return MMSYSERR_NODRIVER;
  const TState State(*this);
  if (DeviceID != 0) return MMSYSERR_BADDEVICEID;
  if (!Usable()) return MMSYSERR_NODRIVER;
  Handle = FNextHandle++;
  FWindows[Handle] = Window;
  return MMSYSERR_NOERROR;
}

TMMResult TPulseMixerDriver::Close(HMIXER Handle) {
  if (!FLoop) return MMSYSERR_INVALHANDLE;
  const TState State(*this);
  return FWindows.erase(Handle) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

TMMResult TPulseMixerDriver::GetLineInfo(HMIXER Handle, TMixerLine& Line, uint32_t Flags) {
  if (!FLoop) return MMSYSERR_INVALHANDLE;
  const TState State(*this);
  if (!FWindows.count(Handle)) return MMSYSERR_INVALHANDLE;
  if (Flags == MIXER_GETLINEINFOF_SOURCE) return MIXERR_INVALLINE;
  if (Flags != MIXER_GETLINEINFOF_DESTINATION) return MMSYSERR_INVALFLAG;
  if (Line.dwDestination != 0) return MIXERR_INVALLINE;
  Line = {};
  Line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
  Line.cChannels = 2;
  Line.cControls = 2;
  SetMixerField(Line.szShortName, "Master");
  SetMixerField(Line.szName, "Master");
  Line.Target.dwType = MIXERLINE_TARGETTYPE_WAVEOUT;
  SetMixerField(Line.Target.szPname, FSink.Description);
  return MMSYSERR_NOERROR;
}

TMMResult TPulseMixerDriver::GetLineControls(HMIXER Handle, uint32_t LineID,
                                             TMixerControl* Controls, uint32_t Count) {
  if (!FLoop) return MMSYSERR_INVALHANDLE;
  const TState State(*this);
  if (!FWindows.count(Handle)) return MMSYSERR_INVALHANDLE;
  if (LineID != 0) return MIXERR_INVALLINE;
  if (Count != 2 || !Controls) return MMSYSERR_INVALPARAM;
  Controls[0] = {};
  Controls[0].dwControlID = VolumeID;
  Controls[0].dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
  SetMixerField(Controls[0].szShortName, "Volume");
  SetMixerField(Controls[0].szName, "Master Volume");
  PutMixerUInt32(Controls[0].Bounds, 4, 65535);
  Controls[1] = {};
  Controls[1].dwControlID = MuteID;
  Controls[1].dwControlType = MIXERCONTROL_CONTROLTYPE_MUTE;
  Controls[1].fdwControl = MIXERCONTROL_CONTROLF_UNIFORM;
  SetMixerField(Controls[1].szShortName, "Mute");
  SetMixerField(Controls[1].szName, "Master Mute");
  PutMixerUInt32(Controls[1].Bounds, 4, 1);
  return MMSYSERR_NOERROR;
}

// The caller holds the lock. Control is set only once handle and device have passed. The details
// must be 4 bytes each, as the callers access them as uint32_t.
TMMResult TPulseMixerDriver::CheckRequest(HMIXER Handle, const TMixerControlDetails& Details,
                                          uint32_t& Control) const {
  if (!FWindows.count(Handle)) return MMSYSERR_INVALHANDLE;
  if (!Usable()) return MMSYSERR_NODRIVER;
  Control = Details.dwControlID;
  if (Control != VolumeID && Control != MuteID) return MIXERR_INVALCONTROL;
  const uint32_t Most = Control == VolumeID ? 2 : 1;
  if (Details.cbDetails != 4 || !Details.paDetails || Details.cMultipleItems != 0 ||
      Details.cChannels == 0 || Details.cChannels > Most)
    return MMSYSERR_INVALPARAM;
  return MMSYSERR_NOERROR;
}

TMMResult TPulseMixerDriver::GetControlDetails(HMIXER Handle, TMixerControlDetails& Details,
                                               uint32_t Flags) {
  if (!FLoop) return MMSYSERR_INVALHANDLE;
  const TState State(*this);
  if (Flags == MIXER_GETCONTROLDETAILSF_LISTTEXT)
    return MMSYSERR_INVALPARAM;  // no list controls here
  if (Flags != MIXER_GETCONTROLDETAILSF_VALUE) return MMSYSERR_INVALFLAG;
  uint32_t Control;
  if (const TMMResult R = CheckRequest(Handle, Details, Control)) return R;
  auto* Out = static_cast<uint32_t*>(Details.paDetails);
  if (Control == MuteID) {
    Out[0] = FSink.Muted ? 1 : 0;
  } else {
    const TPulsePair P = Pair();
    if (Details.cChannels == 1) {
      Out[0] = std::max(P.Left, P.Right);
    } else {
      Out[0] = P.Left;
      Out[1] = P.Right;
    }
  }
  return MMSYSERR_NOERROR;
}

TMMResult TPulseMixerDriver::SetControlDetails(HMIXER Handle, const TMixerControlDetails& Details) {
  if (!FLoop) return MMSYSERR_INVALHANDLE;
  TLock Lock(FLoop);
  const TState State(*this);
  uint32_t Control;
  if (const TMMResult R = CheckRequest(Handle, Details, Control)) return R;
  const auto* In = static_cast<const uint32_t*>(Details.paDetails);
  bool Sent = false;
  TPulsePair Before;
  if (Control == MuteID) {
    const bool Muted = In[0] != 0;
    if (Muted == FSink.Muted) return MMSYSERR_NOERROR;
    Sent = Send(pa_context_set_sink_mute_by_index(FContext, FSink.Index, Muted, WriteDone, this));
    if (!Sent) return MMSYSERR_NODRIVER;
    FSink.Muted = Muted;
  } else {
    const TPulsePair Wanted =
        Details.cChannels == 1 ? TPulsePair{In[0], In[0]} : TPulsePair{In[0], In[1]};
    Before = Pair();
    if (Wanted == Before) return MMSYSERR_NOERROR;
    const pa_cvolume Volume = PulseVolumeOf(Wanted, FSink.Volume, FSink.Map);
    if (!pa_cvolume_equal(&Volume, &FSink.Volume)) {
      Sent = Send(
          pa_context_set_sink_volume_by_index(FContext, FSink.Index, &Volume, WriteDone, this));
      if (!Sent) return MMSYSERR_NODRIVER;
      FSink.Volume = Volume;
    }
    FWritten = {Wanted, Volume, true};
  }
  if (Sent) {
    if (FSent.size() == MaxSentStates) FSent.erase(FSent.begin());
    FSent.push_back({FSink.Volume, FSink.Muted});
  }
  if (Control == VolumeID && Pair() == Before) return MMSYSERR_NOERROR;
  PostAll(MM_MIXM_CONTROL_CHANGE, Control);
  return MMSYSERR_NOERROR;
}
