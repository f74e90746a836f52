#pragma once
// One opened ALSA mixer seen as a mixer device: its lines and controls (laid
// out by PlanAlsaLines), their values scaled to 0..65535 with a stable round
// trip, and change messages from the mixer's poll descriptors.
#include "mixer/MixerDriver.h"
#include "sound/alsa/AlsaLayout.h"

#include <QObject>
#include <QPointer>

#include "sound/alsa/AlsaLib.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

// An alsa-lib error as a result code.
TMMResult AlsaResult(int Error);

class TAlsaDevice : public QObject {
 public:
  // Opens the ALSA mixer Name ("default", "hw:0"); nullptr with Result set
  // when it cannot be opened or has no elements.
  static std::unique_ptr<TAlsaDevice> Open(const std::string& Name, TMMResult& Result);
  ~TAlsaDevice() override;

  const TMixerCaps& Caps() const { return FCaps; }
  TMMResult GetLineInfo(TMixerLine& Line, uint32_t Flags) const;
  TMMResult GetLineControls(uint32_t LineID, TMixerControl* Controls, uint32_t Count) const;
  TMMResult GetDetails(TMixerControlDetails& Details, uint32_t Flags);
  TMMResult SetDetails(const TMixerControlDetails& Details);
  // Starts watching for changes; messages go to Window (may be nullptr)
  // with Handle as their device handle.
  void Watch(TMixerWindow* Window, HMIXER Handle);
  bool Gone() const { return FGone; }

 private:
  struct TControl {
    TMixerControl Info{};
    size_t Elem;
    bool Capture;
    bool Switch;
    bool Joined;
    long Min = 0, Max = 0;
    std::vector<snd_mixer_selem_channel_id_t> Channels;
    // The values last written and the raw values they became, per channel.
    std::vector<uint32_t> Written;
    std::vector<long> WrittenRaw;
    std::vector<bool> Remembered;
    std::vector<long> Seen;  // raw state last reported
  };
  struct TLine {
    TMixerLine Info{};
    size_t Elem;
    std::vector<size_t> Controls;  // into FControls
    std::vector<TLine> Sources;
  };
  struct TMixerCloser {
    void operator()(snd_mixer_t* M) const { Alsa().snd_mixer_close(M); }
  };

  TAlsaDevice() = default;
  void Build(const std::string& DeviceName);
  TLine MakeLine(const TAlsaLinePlan& Plan, uint32_t LineID);
  const TLine* FindLine(uint32_t LineID) const;
  TControl* FindControl(uint32_t ControlID);
  // The control a details block names, when the block fits it; else null
  // with the reason in Result.
  TControl* DetailsControl(const TMixerControlDetails& Details, TMMResult& Result);
  int ReadRaw(const TControl& C, std::vector<long>& Raw) const;
  // The values as a read gives them.
  int ReadValues(const TControl& C, std::vector<uint32_t>& Values) const;
  int WriteValues(TControl& C, const uint32_t* Values, uint32_t Count);

  // Events.
  static int ElemEvent(snd_mixer_elem_t* Elem, unsigned int Mask);
  static int MixerEvent(snd_mixer_t* Mixer, unsigned int Mask, snd_mixer_elem_t* Elem);
  void WatchDescriptors();
  void DescriptorReady();
  void CheckChanges();
  void PostLineChangeOf(size_t Elem);
  void MarkGone();
  void Post(uint32_t Msg, uintptr_t LParam);

  std::unique_ptr<snd_mixer_t, TMixerCloser> FMixer;
  TMixerCaps FCaps{};
  std::vector<snd_mixer_elem_t*> FElems;  // nullptr once removed
  std::vector<TLine> FDests;
  std::deque<TControl> FControls;
  std::vector<bool> FDirty;  // per element
  std::vector<std::unique_ptr<QSocketNotifier>> FNotifiers;
  QPointer<TMixerWindow> FWindow;
  HMIXER FHandle = 0;
  bool FGone = false;
};
