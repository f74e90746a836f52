#pragma once
// The mixer over a real sound driver, for the driver tests: its master line
// found however long the driver takes to connect, and every change event
// logged with what the master read when it came. Every wait is for the
// event a step expects, never a fixed time, so a late event of one step
// cannot leak into the next one.
#include "mixer/Mixers.h"

#include <ostream>
#include <vector>

// The device changed by another program.
class TOutsideMixer {
 public:
  virtual ~TOutsideMixer() = default;
  virtual void SetVolume(int Percent) = 0;
  virtual void SetMute(bool Muted) = 0;
  // What the mixer reads after SetVolume(Percent): a coarse device has no
  // raw step for every percentage.
  virtual int ReadsAs(int Percent) const { return Percent; }
};

// An event and what the master read when it came. Mute is left out of the
// comparison: the outside change of mute that Drain makes may be read
// already when an earlier event comes.
struct TMixerEvent {
  TMixerCtrl* Ctrl;
  int Volume;
  bool Muted = false;
  bool operator==(const TMixerEvent& Other) const {
    return Ctrl == Other.Ctrl && Volume == Other.Volume;
  }
};
void PrintTo(const TMixerEvent& Event, std::ostream* Out);

class TDriverMixer {
 public:
  TDriverMixer(TMixerDriver& Driver, TOutsideMixer& Outside);
  TDriverMixer(const TDriverMixer&) = delete;
  TDriverMixer& operator=(const TDriverMixer&) = delete;

  TMixer Mixer;
  std::vector<TMixerEvent> Events;
  TMixerItem* Master() const { return Mixer.MasterItem(); }
  TMixerCtrl* Volume() const { return Master()->VolumeCtrl(); }
  TMixerCtrl* Mute() const { return Master()->MuteCtrl(); }

  // Scans, and again whenever the driver reports a device, until the master
  // line has volume and mute; false when it has not within the time-out.
  [[nodiscard]] bool Start();
  // Brings the device to Percent and Muted from outside, with a change on
  // each control whose event is awaited; Events is empty after.
  [[nodiscard]] bool Reset(int Percent, bool Muted);
  // Waits for an event of the volume (the mute) control after which the
  // master reads Percent (Muted).
  [[nodiscard]] bool AwaitVolume(int Percent);
  [[nodiscard]] bool AwaitMute(bool Muted);
  // The events so far, every one that an earlier change causes included:
  // the outside switches mute over and back and awaits both events, which
  // come after all earlier ones and are left out. Events is empty after.
  // (A driver's late report of a mute write of the mixer's own would be
  // taken for the first of them: the test then fails on the second.)
  std::vector<TMixerEvent> Drain();
  std::vector<TMixerCtrl*> Ctrls(const std::vector<TMixerEvent>& Of) const;

 private:
  bool Await(TMixerCtrl* Ctrl, int Volume, bool Muted, bool ByVolume);
  TOutsideMixer& Outside;
};
