#pragma once
// The seat's keyboards and pointers through libinput, which is opened at run
// time: a program that never reads the devices never loads it.
#include "platform/input/InputDevices.h"

#include <QSize>

struct libinput;
class QSocketNotifier;

class TLibInputDevices : public TInputDevices {
 public:
  // Null when libinput is missing or no keyboard on the seat can be read.
  static std::unique_ptr<TLibInputDevices> Open(QSize Screen, const QString& Lost);
  ~TLibInputDevices() override;

 private:
  explicit TLibInputDevices(QSize Screen);
  void Read();

  libinput* Context = nullptr;
  std::unique_ptr<QSocketNotifier> Notifier;
  QSize Screen;
  int Keyboards = 0;
  int Pointers = 0;
  // What refused the last device that could not be opened.
  int OpenError = 0;
  QString RefusedPath;

  friend struct TLibInputCallbacks;
};
