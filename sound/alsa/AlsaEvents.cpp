// Change events: one QSocketNotifier per poll descriptor of the mixer, on the
// thread that opened it. When one fires, the descriptors are polled without
// waiting and decoded by alsa-lib; snd_mixer_handle_events then runs the
// element callbacks, which only mark elements. Afterwards each control whose
// raw state differs from what was last reported gets one control change.
// An error on a descriptor or from handle_events means the device is gone
// (with the PulseAudio plugin a dead server leaves the descriptor readable
// for ever): the notifiers are disabled at once, or the loop would spin.
#include "sound/alsa/AlsaDevice.h"

#include <QSocketNotifier>

#include <poll.h>

void TAlsaDevice::Watch(TMixerWindow* Window, HMIXER Handle) {
  FWindow = Window;
  FHandle = Handle;
  Alsa().snd_mixer_set_callback(FMixer.get(), MixerEvent);
  Alsa().snd_mixer_set_callback_private(FMixer.get(), this);
  for (snd_mixer_elem_t* E : FElems) {
    Alsa().snd_mixer_elem_set_callback(E, ElemEvent);
    Alsa().snd_mixer_elem_set_callback_private(E, this);
  }
  WatchDescriptors();
}

void TAlsaDevice::WatchDescriptors() {
  FNotifiers.clear();
  const int Count = Alsa().snd_mixer_poll_descriptors_count(FMixer.get());
  if (Count <= 0) return;
  std::vector<pollfd> Fds(static_cast<size_t>(Count));
  const int Filled =
      Alsa().snd_mixer_poll_descriptors(FMixer.get(), Fds.data(), static_cast<unsigned>(Count));
  for (int I = 0; I < Filled; ++I) {
    for (auto [Mask, Type] :
         {std::pair{POLLIN, QSocketNotifier::Read}, std::pair{POLLOUT, QSocketNotifier::Write}}) {
      if (!(Fds[static_cast<size_t>(I)].events & Mask)) continue;
      auto& N = FNotifiers.emplace_back(
          std::make_unique<QSocketNotifier>(Fds[static_cast<size_t>(I)].fd, Type));
      QObject::connect(N.get(), &QSocketNotifier::activated, this, [this] { DescriptorReady(); });
    }
  }
}

void TAlsaDevice::DescriptorReady() {
  if (FGone) return;
  snd_mixer_t* M = FMixer.get();
  const int Count = Alsa().snd_mixer_poll_descriptors_count(M);
  if (Count <= 0) return MarkGone();
  std::vector<pollfd> Fds(static_cast<size_t>(Count));
  const int Filled = Alsa().snd_mixer_poll_descriptors(M, Fds.data(), static_cast<unsigned>(Count));
  if (Filled <= 0 || poll(Fds.data(), static_cast<nfds_t>(Filled), 0) < 0) return MarkGone();
  unsigned short Revents = 0;
  if (Alsa().snd_mixer_poll_descriptors_revents(M, Fds.data(), static_cast<unsigned>(Filled),
                                                &Revents) < 0)
    return MarkGone();
  if (Revents & (POLLERR | POLLHUP | POLLNVAL)) return MarkGone();
  if ((Revents & POLLIN) && Alsa().snd_mixer_handle_events(M) < 0) return MarkGone();
  CheckChanges();
}

int TAlsaDevice::ElemEvent(snd_mixer_elem_t* Elem, unsigned int Mask) {
  auto* Dev = static_cast<TAlsaDevice*>(Alsa().snd_mixer_elem_get_callback_private(Elem));
  if (!Dev) return 0;
  for (size_t I = 0; I < Dev->FElems.size(); ++I) {
    if (Dev->FElems[I] != Elem) continue;
    if (Mask == SND_CTL_EVENT_MASK_REMOVE) {
      Dev->FElems[I] = nullptr;  // freed by alsa-lib after this call
      Dev->FDirty[I] = false;
      Dev->PostLineChangeOf(I);
      return 0;
    }
    if (Mask & SND_CTL_EVENT_MASK_INFO) {
      for (TControl& C : Dev->FControls) {
        if (C.Elem != I || C.Switch) continue;
        if (C.Capture)
          Alsa().snd_mixer_selem_get_capture_volume_range(Elem, &C.Min, &C.Max);
        else
          Alsa().snd_mixer_selem_get_playback_volume_range(Elem, &C.Min, &C.Max);
      }
      Dev->PostLineChangeOf(I);
    }
    if (Mask & SND_CTL_EVENT_MASK_VALUE) Dev->FDirty[I] = true;
  }
  return 0;
}

int TAlsaDevice::MixerEvent(snd_mixer_t* Mixer, unsigned int Mask, snd_mixer_elem_t*) {
  auto* Dev = static_cast<TAlsaDevice*>(Alsa().snd_mixer_get_callback_private(Mixer));
  // A new element is not in the model; its appearance is a change of the
  // line it would belong to.
  if (Dev && (Mask & SND_CTL_EVENT_MASK_ADD) && !Dev->FDests.empty())
    Dev->Post(MM_MIXM_LINE_CHANGE, Dev->FDests.front().Info.dwLineID);
  return 0;
}

void TAlsaDevice::CheckChanges() {
  std::vector<long> Now;
  for (TControl& C : FControls) {
    if (!FElems[C.Elem] || !FDirty[C.Elem]) continue;
    if (ReadRaw(C, Now) < 0 || Now == C.Seen) continue;
    C.Seen = Now;
    Post(MM_MIXM_CONTROL_CHANGE, C.Info.dwControlID);
  }
  FDirty.assign(FDirty.size(), false);
}

void TAlsaDevice::PostLineChangeOf(size_t Elem) {
  auto Concerns = [&](const TLine& L) {
    if (L.Elem == Elem) return true;
    for (size_t C : L.Controls)
      if (FControls[C].Elem == Elem) return true;
    return false;
  };
  for (const TLine& D : FDests) {
    if (Concerns(D)) Post(MM_MIXM_LINE_CHANGE, D.Info.dwLineID);
    for (const TLine& S : D.Sources)
      if (Concerns(S)) Post(MM_MIXM_LINE_CHANGE, S.Info.dwLineID);
  }
}

void TAlsaDevice::MarkGone() {
  if (FGone) return;
  FGone = true;
  for (auto& N : FNotifiers) N->setEnabled(false);
  Post(MM_MIXM_DEVICE_GONE, 0);
}

void TAlsaDevice::Post(uint32_t Msg, uintptr_t LParam) {
  PostMixerMessage(FWindow.data(), Msg, FHandle, LParam);
}
