/*
 * Picks the source of input events, a recording or libinput, and forwards relevant changes to one
 * listener.
 */
#include "platform/input/InputDevices.h"

#include "platform/input/LibInputDevices.h"
#include "platform/input/RecordedInput.h"

std::unique_ptr<TInputDevices> TInputDevices::Open(const QString& Recording, QSize Screen,
                                                   const QString& Lost) {
  if (!Recording.isEmpty()) return TRecordedInput::Open(Recording);
  return TLibInputDevices::Open(Screen,
                                Lost.isEmpty() ? QStringLiteral("hidden mode stays off") : Lost);
}

void TInputDevices::Report(bool Changed) {
  // OnChange stays empty until SetListener, and calling an empty std::function would throw.
  if (Changed && OnChange) OnChange();
}
