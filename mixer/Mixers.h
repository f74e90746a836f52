#pragma once
// The mixer component: an object view of the platform mixer (devices, their
// lines and controls, filtered by Target), typed value access, volume in
// percent with a remembered balance, mute, change events, and shortcuts to
// the master line (the first speakers line of the first device).
#include "mixer/MixerDriver.h"
#include "mixer/MixerTypes.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

class TMixer;
class TMixerDev;
class TMixerItem;
class TMixerCtrl;

class EMixerError : public std::runtime_error {
 public:
  // Message in UTF-8.
  EMixerError(const std::string& Message, uint32_t ErrorCode, TMixerCtrl* Ctrl);
  uint32_t ErrorCode;
  TMixerCtrl* Ctrl;  // not owned; may be nullptr
};

// The message for a result code, without the control's name.
std::string MixerErrorText(uint32_t Code);
// True for 0. Otherwise raises EMixerError (text, then "(" Ctrl's Name ")"
// when Ctrl is given) when RaiseOnError, else returns false.
bool CheckMixerResult(uint32_t Code, bool RaiseOnError, TMixerCtrl* Ctrl);
// A name from a fixed-size field: up to the first NUL or the field's end,
// less an incomplete UTF-8 sequence left at the end by the cut.
std::string MixerFieldName(const char* Field, size_t Size);

// Two channel values, left first.
struct TVolumeValues {
  uint32_t Left = 0;
  uint32_t Right = 0;
  friend bool operator==(const TVolumeValues&, const TVolumeValues&) = default;
};

using TMixerControlChangeEvent =
    std::function<void(TMixer* Sender, TMixerDev* Dev, TMixerItem* Item, TMixerCtrl* Ctrl)>;
using TMixerLineChangeEvent = std::function<void(TMixer* Sender, TMixerDev* Dev, TMixerItem* Item)>;
using TMixerDeviceGoneEvent = std::function<void(TMixer* Sender, TMixerDev* Dev)>;

class TMixerTarget {
 public:
  static constexpr TMixerLineTypes DefaultLineType =
      TMixerLineTypes{ltLine, ltSynthesizer, ltCompactDisk, ltWaveOut, dtSpeakers, dtWaveIn};
  static constexpr TMixerControlTypes DefaultControlType = TMixerControlTypes{ctVolume, ctMute};
  TMixerLineTypes LineType = DefaultLineType;
  TMixerControlTypes ControlType = DefaultControlType;
};

class TMixerCtrl {
 public:
  TMixerCtrl(const TMixerControl& Control, TMixerOptions Options);
  virtual ~TMixerCtrl() = default;
  TMixerCtrl(const TMixerCtrl&) = delete;
  TMixerCtrl& operator=(const TMixerCtrl&) = delete;

  TMixerItem* Item = nullptr;  // not owned
  uint32_t ControlID;
  TMixerControlType ControlType;
  TMixerCtrlFlags Flags;
  uint32_t MultipleItems;
  std::string Name;
  std::string ShortName;
  std::unique_ptr<std::array<uint8_t, 24>> Bounds;   // nullptr under moNoControlBounds
  std::unique_ptr<std::array<uint8_t, 24>> Metrics;  // nullptr under moNoControlMetrics
};

class TMixerItem {
 public:
  TMixerItem(TMixerDev* Dev, const TMixerLine& Line, TMixerItem* Destination, int DestIndex,
             TMixerOptions Options);
  virtual ~TMixerItem() = default;
  TMixerItem(const TMixerItem&) = delete;
  TMixerItem& operator=(const TMixerItem&) = delete;

  TMixerDev* Dev;  // not owned
  int32_t FirstCtrl = -1;
  uint8_t Channels;
  uint32_t LineID;
  TMixerLineType LineType;
  TMixerItem* Destination;  // not owned; nullptr for a destination line
  int32_t DestIndex;
  std::string Name;
  std::string ShortName;
  uint32_t TargetType;
  std::string TargetName;
  float BalanceRatio = 1.0f;
  std::unique_ptr<QObject> Data;  // owned; nothing here sets it

  bool IsDestination() const { return Destination == nullptr; }
  bool HasCtrls() const { return FirstCtrl >= 0; }

  virtual TMixerLineType GetDestLineType();
  virtual void GetVolumeValues(TVolumeValues& Values);
  virtual void SetVolumeValues(const TVolumeValues& Values);
  virtual int32_t GetVolume();
  // Percent from 0 to 100; above 100 only to lower a volume that is higher
  // still. A raise leaves a volume above 100 where it is.
  virtual void SetVolume(int32_t Percent);
  virtual bool GetMute();
  virtual void SetMute(bool Value);
  virtual int32_t GetBalance();
  virtual void SetBalance(int32_t Percent);
  virtual uint32_t GetValueCount(TMixerCtrl* Ctrl);
  virtual void GetBooleanValues(TMixerCtrl* Ctrl, std::span<int32_t> Values);
  virtual void SetBooleanValues(TMixerCtrl* Ctrl, std::span<int32_t> Values);
  virtual void GetSignedValues(TMixerCtrl* Ctrl, std::span<int32_t> Values);
  virtual void SetSignedValues(TMixerCtrl* Ctrl, std::span<int32_t> Values);
  virtual void GetUnsignedValues(TMixerCtrl* Ctrl, std::span<uint32_t> Values);
  virtual void SetUnsignedValues(TMixerCtrl* Ctrl, std::span<uint32_t> Values);
  virtual void GetListTexts(TMixerCtrl* Ctrl, std::span<TMixerListText> Values);
  virtual void SetListTexts(TMixerCtrl* Ctrl, std::span<TMixerListText> Values);

  TMixerCtrl* FindCtrl(TMixerControlTypes Types, int Start);
  TMixerCtrl* VolumeCtrl();
  TMixerCtrl* MuteCtrl();
  bool HasVolume();
  bool HasMute();
  uint32_t PrepareDetails(TMixerCtrl* Ctrl, TMixerControlDetails& Request);
  void UpdateBalance(TVolumeValues& Values);
  float CalcBalanceRatio(uint32_t Left, uint32_t Right);
  void PercentToValues(int32_t Percent, TVolumeValues& Values);

 private:
  void Transfer(TMixerCtrl* Ctrl, TMixerDetailsKind Kind, bool Write, void* Buffer, size_t Count,
                size_t ElementSize);
  // Channel values above Cap are written as Cap.
  void WriteVolumeValues(const TVolumeValues& Values, uint32_t Cap);
};

class TMixerDev {
 public:
  TMixerDev(TMixer* Mixer, HMIXER Handle, const TMixerCaps& Caps, TMixerOptions Options);
  virtual ~TMixerDev();
  TMixerDev(const TMixerDev&) = delete;
  TMixerDev& operator=(const TMixerDev&) = delete;

  TMixer* Mixer;  // the owner
  std::string Name;
  HMIXER Handle;

  int32_t ItemCount() const { return static_cast<int32_t>(FItems.size()); }
  int32_t CtrlCount() const { return static_cast<int32_t>(FCtrls.size()); }
  // Capacities of the line and control lists (they grow in steps of 4 and 8).
  size_t ItemCapacity() const { return FItems.capacity(); }
  size_t CtrlCapacity() const { return FCtrls.capacity(); }
  virtual TMixerItem* Items(int Index);
  TMixerCtrl* Ctrls(int Index) const { return FCtrls[static_cast<size_t>(Index)].get(); }
  virtual void Clear();
  TMixerItem* FindItem(TMixerLineType LineType, int Start);
  int IndexOfItem(TMixerItem* Item) const;
  int RemoveItem(TMixerItem* Item);
  TMixerItem* AddItem(const TMixerLine& Line, TMixerItem* Destination, int DestIndex,
                      TMixerOptions Options);
  int AddCtrl(const TMixerControl& Control, TMixerOptions Options, TMixerItem* Item);
  TMixerCtrl* FindCtrlByID(uint32_t ControlID) const;
  TMixerItem* FindItemByLineID(uint32_t LineID) const;

 private:
  std::vector<std::unique_ptr<TMixerItem>> FItems;
  std::vector<std::unique_ptr<TMixerCtrl>> FCtrls;
};

class TMixer : public QObject {
  Q_OBJECT
 public:
  // Driver is not owned and must outlive the mixer.
  explicit TMixer(TMixerDriver* Driver, QObject* Owner = nullptr);
  ~TMixer() override;

  TMixerDriver* Driver() const { return FDriver; }

 private:
  std::unique_ptr<TMixerTarget> FTarget;

 public:
  TMixerTarget* const Target;  // owned
  bool AutoScan = true;
  bool EnableInvalidItem = false;
  // A receiver of the user's: when set before a scan, devices notify it and
  // this component raises no events. Not owned.
  TMixerWindow* CallbackWnd = nullptr;
  TMixerOptions Options;
  TMixerControlChangeEvent OnControlChange;
  TMixerLineChangeEvent OnLineChange;
  // A device stopped working (unplugged, sound server gone); its value
  // operations fail from now on. A new Scan is the way back.
  TMixerDeviceGoneEvent OnDeviceGone;

  // The owner has finished setting the properties: scans when AutoScan.
  virtual void Loaded();
  virtual TMixerDev* Devs(int Index) const;
  virtual TMixerDev* CurrentDev() const;
  virtual int DevCount() const;
  virtual void Scan();
  void ClearDevs();
  TMixerDev* FindDevByHandle(HMIXER Handle) const;
  // The own notification window; nullptr before the first scan or while
  // CallbackWnd is in use.
  TMixerWindow* HiddenWindow() const { return FWindow.get(); }
  // Handles a message of the notification window.
  intptr_t WndProc(uint32_t Msg, uintptr_t WParam, uintptr_t LParam);

  TMixerItem* MasterItem() const;
  int GetMasterVolume();
  void SetMasterVolume(int Value);
  bool GetMasterMute();
  void SetMasterMute(bool Value);

  virtual TMixerDev* AddDev(HMIXER Handle, const TMixerCaps& Caps, TMixerOptions Options);
  virtual void DoControlChange(HMIXER Handle, uint32_t ControlID);
  virtual void DoLineChange(HMIXER Handle, uint32_t LineID);
  virtual void DoDeviceGone(HMIXER Handle);
  virtual TMixerWindow* GetCallbackWnd();
  virtual std::unique_ptr<TMixerItem> CreateItem(TMixerDev* Dev, const TMixerLine& Line,
                                                 TMixerItem* Destination, int DestIndex,
                                                 TMixerOptions Options);
  virtual std::unique_ptr<TMixerDev> CreateDev(HMIXER Handle, const TMixerCaps& Caps,
                                               TMixerOptions Options);
  virtual std::unique_ptr<TMixerCtrl> CreateCtrl(TMixerItem* Item, const TMixerControl& Control,
                                                 TMixerOptions Options);

 private:
  void ScanDestination(TMixerDev* Dev, uint32_t Dest, uint32_t Connections,
                       std::vector<TMixerControl>& Records);

  TMixerDriver* FDriver;
  std::vector<std::unique_ptr<TMixerDev>> FDevs;
  std::unique_ptr<TMixerWindow> FWindow;
};
