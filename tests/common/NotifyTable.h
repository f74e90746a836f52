#pragma once
// One table of change-notification cases run against every mixer driver,
// the fake and the real ones: each write that changes a value is reported
// once and in order, even when a coarse device keeps its raw step; a write
// that changes nothing reports nothing; a change by another program is
// reported once.
#include "mixer/MixerDriver.h"

class TNotifyHarness {
 public:
  virtual ~TNotifyHarness() = default;
  virtual TMixerDriver& Driver() = 0;
  // Another program sets the master volume.
  virtual void SetOutside(int Percent) = 0;
  // What the mixer reads after SetOutside(Percent): a coarse device has no
  // raw step for every percentage.
  virtual int OutsideReadsAs(int Percent) const { return Percent; }
  // How long the device's own echo of a change may take to arrive.
  virtual int SettleMs() const = 0;
};

void RunNotifyTable(TNotifyHarness& Harness);
