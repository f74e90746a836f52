// An ALSA control device for tests on machines without a sound card: the
// coarse mixer of a cheap codec, "Master Playback Volume" (two channels,
// 0..31) and "Master Playback Switch" (one channel, joined). Loaded by
// alsa-lib as the control type murel_coarse (see CMakeLists.txt for the
// configuration that names it).
//
// The values live in memory and are shared by every handle the process
// opens, so a second handle plays another program. As a kernel driver does,
// a write that changes a value is reported to every subscribed handle, the
// writer's included, through its poll descriptor; one that changes nothing,
// or is out of range, is reported to none.
#include <alsa/asoundlib.h>
#include <alsa/control_external.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <mutex>
#include <set>
#include <string_view>

namespace {

constexpr long VolumeMax = 31;
constexpr unsigned Channels[] = {2, 1};
const char* const Names[] = {"Master Playback Volume", "Master Playback Switch"};
enum : snd_ctl_ext_key_t { KeyVolume, KeySwitch, KeyCount };

struct TInstance {
  snd_ctl_ext_t Ext{};
  int Pipe[2] = {-1, -1};  // one byte per queued event
  std::deque<snd_ctl_ext_key_t> Events;
};

struct TState {
  std::mutex Lock;
  long Values[KeyCount][2] = {{VolumeMax, VolumeMax}, {1, 0}};
  std::set<TInstance*> Subscribed;
};

TState& State() {
  static TState S;
  return S;
}

TInstance* Of(snd_ctl_ext_t* Ext) { return static_cast<TInstance*>(Ext->private_data); }

void Close(snd_ctl_ext_t* Ext) {
  TInstance* I = Of(Ext);
  {
    std::lock_guard<std::mutex> G(State().Lock);
    State().Subscribed.erase(I);
  }
  close(I->Pipe[0]);
  close(I->Pipe[1]);
  delete I;
}

int ElemCount(snd_ctl_ext_t*) { return KeyCount; }

int ElemList(snd_ctl_ext_t*, unsigned Offset, snd_ctl_elem_id_t* Id) {
  if (Offset >= KeyCount) return -EINVAL;
  snd_ctl_elem_id_set_interface(Id, SND_CTL_ELEM_IFACE_MIXER);
  snd_ctl_elem_id_set_name(Id, Names[Offset]);
  return 0;
}

snd_ctl_ext_key_t FindElem(snd_ctl_ext_t*, const snd_ctl_elem_id_t* Id) {
  if (snd_ctl_elem_id_get_index(Id) == 0)
    for (snd_ctl_ext_key_t K = 0; K < KeyCount; ++K)
      if (std::string_view(snd_ctl_elem_id_get_name(Id)) == Names[K]) return K;
  return SND_CTL_EXT_KEY_NOT_FOUND;
}

int GetAttribute(snd_ctl_ext_t*, snd_ctl_ext_key_t Key, int* Type, unsigned* Access,
                 unsigned* Count) {
  if (Key >= KeyCount) return -EINVAL;
  *Type = Key == KeyVolume ? SND_CTL_ELEM_TYPE_INTEGER : SND_CTL_ELEM_TYPE_BOOLEAN;
  *Access = SND_CTL_EXT_ACCESS_READWRITE;
  *Count = Channels[Key];
  return 0;
}

int GetIntegerInfo(snd_ctl_ext_t*, snd_ctl_ext_key_t Key, long* Min, long* Max, long* Step) {
  *Min = 0;
  *Max = Key == KeyVolume ? VolumeMax : 1;
  *Step = 1;
  return 0;
}

int ReadInteger(snd_ctl_ext_t*, snd_ctl_ext_key_t Key, long* Value) {
  if (Key >= KeyCount) return -EINVAL;
  std::lock_guard<std::mutex> G(State().Lock);
  std::copy_n(State().Values[Key], Channels[Key], Value);
  return 0;
}

int WriteInteger(snd_ctl_ext_t*, snd_ctl_ext_key_t Key, long* Value) {
  if (Key >= KeyCount) return -EINVAL;
  const long Max = Key == KeyVolume ? VolumeMax : 1;
  if (std::any_of(Value, Value + Channels[Key], [Max](long V) { return V < 0 || V > Max; }))
    return -EINVAL;
  std::lock_guard<std::mutex> G(State().Lock);
  long* Now = State().Values[Key];
  if (std::equal(Value, Value + Channels[Key], Now)) return 0;
  std::copy_n(Value, Channels[Key], Now);
  for (TInstance* I : State().Subscribed) {
    I->Events.push_back(Key);
    const char Byte = 0;
    if (write(I->Pipe[1], &Byte, 1) != 1) I->Events.pop_back();
  }
  return 1;
}

void SubscribeEvents(snd_ctl_ext_t* Ext, int Subscribe) {
  TInstance* I = Of(Ext);
  std::lock_guard<std::mutex> G(State().Lock);
  if (Subscribe) {
    State().Subscribed.insert(I);
  } else {
    State().Subscribed.erase(I);
  }
}

int ReadEvent(snd_ctl_ext_t* Ext, snd_ctl_elem_id_t* Id, unsigned* Mask) {
  TInstance* I = Of(Ext);
  std::lock_guard<std::mutex> G(State().Lock);
  if (I->Events.empty()) return -EAGAIN;
  char Byte;
  if (read(I->Pipe[0], &Byte, 1) != 1) return -EAGAIN;
  const snd_ctl_ext_key_t Key = I->Events.front();
  I->Events.pop_front();
  snd_ctl_elem_id_set_interface(Id, SND_CTL_ELEM_IFACE_MIXER);
  snd_ctl_elem_id_set_name(Id, Names[Key]);
  *Mask = SND_CTL_EVENT_MASK_VALUE;
  return 1;
}

const snd_ctl_ext_callback_t Callbacks = [] {
  snd_ctl_ext_callback_t C{};
  C.close = Close;
  C.elem_count = ElemCount;
  C.elem_list = ElemList;
  C.find_elem = FindElem;
  C.get_attribute = GetAttribute;
  C.get_integer_info = GetIntegerInfo;
  C.read_integer = ReadInteger;
  C.write_integer = WriteInteger;
  C.subscribe_events = SubscribeEvents;
  C.read_event = ReadEvent;
  return C;
}();

}  // namespace

extern "C" {

SND_CTL_PLUGIN_DEFINE_FUNC(murel_coarse) {
  (void)root;
  snd_config_iterator_t It, Next;
  snd_config_for_each(It, Next, conf) {
    const char* Id;
    if (snd_config_get_id(snd_config_iterator_entry(It), &Id) < 0) continue;
    const std::string_view Key = Id;
    if (Key == "comment" || Key == "type" || Key == "hint") continue;
    SNDERR("Unknown field %s", Id);
    return -EINVAL;
  }
  auto* I = new TInstance;
  if (pipe2(I->Pipe, O_NONBLOCK | O_CLOEXEC) < 0) {
    const int Error = -errno;
    delete I;
    return Error;
  }
  snd_ctl_ext_t& E = I->Ext;
  E.version = SND_CTL_EXT_VERSION;
  E.card_idx = 0;
  snprintf(E.id, sizeof E.id, "MurelCoarse");
  snprintf(E.driver, sizeof E.driver, "murel_coarse");
  snprintf(E.name, sizeof E.name, "Murel Coarse");
  snprintf(E.longname, sizeof E.longname, "Murel coarse test mixer (0..31)");
  snprintf(E.mixername, sizeof E.mixername, "Murel Coarse");
  E.poll_fd = I->Pipe[0];
  E.callback = &Callbacks;
  E.private_data = I;
  const int Error = snd_ctl_ext_create(&E, name, mode);
  if (Error < 0) {
    close(I->Pipe[0]);
    close(I->Pipe[1]);
    delete I;
    return Error;
  }
  *handlep = E.handle;
  return 0;
}

SND_CTL_PLUGIN_SYMBOL(murel_coarse)

}  // extern "C"
