/*
 * Picks a recording when one is named and the real devices otherwise, and passes changes to a
 * listener if set.
 */
#include "platform/input/InputDevices.h"

#include "platform/input/LibInputDevices.h"
#include "platform/input/RecordedInput.h"

std::unique_ptr<TInputDevices> TInputDevices::Open(const QString& Recording, QSize Screen) {
  if (!Recording.isEmpty()) return TRecordedInput::Open(Recording);
  return TLibInputDevices::Open(Screen);
}

void TInputDevices::Report(bool Changed) {
  if (Changed && OnChange) OnChange();
}
