#pragma once
// The keyboards and pointers read directly, for hidden mode where the
// desktop shows a program neither keys nor pointer outside its own surfaces
// (Wayland). Only a user's explicit choice opens them: whoever can read the
// devices can read every key typed, passwords included.
#include "platform/input/DeviceInput.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TInputDevices : public QObject {
 public:
  // Reads the devices of the seat through libinput, or, with a Recording
  // (a file of `libinput record`, "-" for standard input), replays that.
  // Null when nothing can be read; the reason has been logged, in words a
  // user can act on, with Lost: what hidden mode then lacks on this desktop
  // (empty: all of it).
  static std::unique_ptr<TInputDevices> Open(const QString& Recording, QSize Screen,
                                             const QString& Lost = {});

  const TDeviceInput& Input() const { return FInput; }
  void SetKeyMap(TKeyMap Map) { FInput.SetKeyMap(std::move(Map)); }
  // Called after every change hidden mode may need to see: a key it uses,
  // or motion while Ctrl is held.
  void SetListener(std::function<void()> Listener) { OnChange = std::move(Listener); }

 protected:
  // Tells the listener, when Changed is true.
  void Report(bool Changed);
  TDeviceInput FInput;

 private:
  std::function<void()> OnChange;
};
