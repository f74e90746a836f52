/*
 * Lets a test change a device from outside and wait for the mixer to notice. The handler set in
 * the constructor logs each change event in Events, and Await searches that log until a matching
 * event is there. Start has to succeed before Reset, Drain or the other waits, because they reach
 * the controls through the master line.
 */
#include "common/DriverMixer.h"

#include "common/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

void PrintTo(const TMixerEvent& Event, std::ostream* Out) {
  *Out << "{" << (Event.Ctrl ? Event.Ctrl->Name : "?") << ", " << Event.Volume << ", "
       << (Event.Muted ? "muted" : "on") << "}";
}

TDriverMixer::TDriverMixer(TMixerDriver& Driver, TOutsideMixer& Outside)
    : Mixer(&Driver), Outside(Outside) {
  Mixer.Target->LineType = TMixerLineTypes{dtSpeakers};
  Mixer.OnControlChange = [this](TMixer*, TMixerDev*, TMixerItem*, TMixerCtrl* Ctrl) {
    // Reading the master throws when the device has failed; that becomes a test failure here
    // instead of an exception leaving the handler.
    try {
      Events.push_back({Ctrl, Mixer.GetMasterVolume(), Mixer.GetMasterMute()});
    } catch (const EMixerError& Error) {
      ADD_FAILURE() << "an event for a device that fails: " << Error.what();
    }
  };
}

bool TDriverMixer::Start() {
  bool Found = false;
  // Only a flag is set here, and the scan runs from the wait below, outside the mixer's callback.
  Mixer.OnDeviceFound = [&](TMixer*) { Found = true; };
  const auto Ready = [this] { return Master() && Master()->HasVolume() && Master()->HasMute(); };
  Mixer.Loaded();
  const bool Done = WaitFor([&] {
    // The flag is cleared before the scan, so a device reported during it leads to another one.
    if (std::exchange(Found, false)) Mixer.Scan();
    return Ready();
  });
  // The handler refers to the local Found and must not outlive this call.
  Mixer.OnDeviceFound = nullptr;
  return Done;
}

bool TDriverMixer::Await(TMixerCtrl* Ctrl, int Volume, bool Muted, bool ByVolume) {
  return WaitFor([&] {
    // The whole log is searched, so an old event would match at once; Reset clears Events before
    // each change for this reason.
    return std::any_of(Events.begin(), Events.end(), [&](const TMixerEvent& E) {
      return E.Ctrl == Ctrl && (ByVolume ? E.Volume == Volume : E.Muted == Muted);
    });
  });
}

bool TDriverMixer::AwaitVolume(int Percent) { return Await(Volume(), Percent, false, true); }

bool TDriverMixer::AwaitMute(bool Muted) { return Await(Mute(), 0, Muted, false); }

bool TDriverMixer::Reset(int Percent, bool Muted) {
  // A first value other than both the present and the wanted one: the
  // second step is then a change too, with an event to wait for.
  const int Now = Mixer.GetMasterVolume();
  int First = Percent >= 50 ? Percent - 10 : Percent + 10;
  // For Percent 100 the first step is 90, or 80 if the master reads 90 already.
  if (Outside.ReadsAs(First) == Now) First += Percent >= 50 ? -10 : 10;
  for (int Step : {First, Percent}) {
    Events.clear();
    Outside.SetVolume(Step);
    if (!AwaitVolume(Outside.ReadsAs(Step))) return false;
  }
  const bool NowMuted = Mixer.GetMasterMute();
  for (bool Step : {!NowMuted, Muted}) {
    // From unmuted to muted one change is enough, and the second step is skipped; from unmuted to
    // unmuted it goes on and off again.
    if (Step == Mixer.GetMasterMute()) continue;
    Events.clear();
    Outside.SetMute(Step);
    if (!AwaitMute(Step)) return false;
  }
  Events.clear();
  return true;
}

std::vector<TMixerEvent> TDriverMixer::Drain() {
  // What is queued already comes first: a queued event of mute would be
  // read after the outside change and taken for its event.
  QCoreApplication::processEvents();
  const bool Was = Mixer.GetMasterMute();
  Outside.SetMute(!Was);
  EXPECT_TRUE(AwaitMute(!Was)) << "the outside change of mute was not reported";
  // What stands before the first event of the switched mute was caused earlier, and only that is
  // returned.
  const auto Barrier = std::find_if(Events.begin(), Events.end(), [&](const TMixerEvent& E) {
    return E.Ctrl == Mute() && E.Muted == !Was;
  });
  std::vector<TMixerEvent> Before(Events.begin(), Barrier);
  Events.clear();
  Outside.SetMute(Was);
  EXPECT_TRUE(AwaitMute(Was)) << "the outside change of mute was not reported";
  Events.clear();
  return Before;
}

std::vector<TMixerCtrl*> TDriverMixer::Ctrls(const std::vector<TMixerEvent>& Of) const {
  std::vector<TMixerCtrl*> R;
  for (const TMixerEvent& E : Of) R.push_back(E.Ctrl);
  return R;
}
