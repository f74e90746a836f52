#pragma once
// One table of change-notification cases run against every mixer driver,
// the fake and the real ones: each write that changes a value is reported
// once and in order, even when a coarse device keeps its raw step; a write
// that changes nothing reports nothing; a change by another program is
// reported once.
#include "common/DriverMixer.h"

class TNotifyHarness : public TOutsideMixer {
 public:
  virtual TMixerDriver& Driver() = 0;
};

void RunNotifyTable(TNotifyHarness& Harness);
