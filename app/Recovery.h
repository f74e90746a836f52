#pragma once
// Recovery from a lost master device (unplugged, sound server restarted or
// hung): the dead device is dropped and the mixer scanned again with
// back-off, and at once when the driver reports a device, until a device
// with a speakers line answers. Idle while healthy. The loss is logged once
// and the tray tip says so while it lasts.
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QObject;
class TMixer;
class TTaskTrayMini;
class TTimer;

// The tray icon's tip, and the tip while there is no sound device.
inline const QString TrayTip = QStringLiteral("Murel");
QString NoDeviceTrayTip();
// The tip with what the desktop asks of the user first, if anything (the
// platform's note), and the volume when one is given ("Murel 50%").
QString ProgramTrayTip(std::optional<int> Volume = std::nullopt);

// Milliseconds before the next scan after one that found nothing.
int NextRecoverDelay(int Delay);

class TRecovery {
 public:
  // Lost runs once the dead device has been dropped, Found once a device
  // answers again; Tray is the icon whose tip tells of the loss.
  TRecovery(QObject* Owner, TMixer* Mixer, TTaskTrayMini* Tray, std::function<void()> Lost,
            std::function<void()> Found);

  TTimer* const Timer_Recover;
  bool Recovering() const { return RecoverDelay > 0; }
  // Drops the device the mixer reported gone and starts looking again.
  void DeviceFailed();
  // Looks for a master device every so often from the start, when there is
  // none yet (a sound server that starts after the program at login, or is
  // still being connected to): the tray tip and the log tell of it only
  // once the first scan after that has found nothing either.
  void AwaitDevice();
  // From the close on nothing is scanned or reported.
  void Stop();
  // An EMixerError saying that the device is gone.
  static bool IsDeviceGone(const std::exception& Error);

 private:
  void Timer_RecoverTimer();
  void Schedule(int Delay);
  // Tells once per loss that there is no device.
  void Announce();
  TMixer* const Mixer1;
  TTaskTrayMini* const TaskTrayMini1;
  const std::function<void()> OnLost;
  const std::function<void()> OnFound;
  // Milliseconds until the next scan; 0 while the device is healthy.
  int RecoverDelay = 0;
  bool Announced = false;
  bool Stopped = false;
};
