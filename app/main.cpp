// Program entry: one copy per user, three forms created in order and
// destroyed in reverse, the panel's destruction writing the configuration.
#include "app/Unit_Main.h"
#include "indicator/Unit_VolumeView.h"
#include "platform/AlsaMixerDriver.h"
#include "platform/FontSubstitutes.h"
#include "platform/SingleInstance.h"
#include "settings/Unit_Setting.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv) {
  // A second copy ends at once, silently, before any window exists.
  TSingleInstanceLock Lock;
  if (!Lock.Acquire(QStringLiteral("Murel"))) return 0;

  QApplication App(argc, argv);
  // The panel is often unmapped; only Close() ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  RegisterFontSubstitutes();

  TAlsaMixerDriver Driver;
  auto Panel = std::make_unique<TForm_murelMain>(&Driver);
  auto Setting = std::make_unique<TForm_Setting>(Panel.get());
  auto View = std::make_unique<TVolumeView>(Panel.get());
  Panel->SetForms(Setting.get(), View.get());
  QApplication::setWindowIcon(Panel->windowIcon());

  Panel->Show();
  const int Result = QApplication::exec();
  View.reset();
  Setting.reset();
  Panel.reset();
  return Result;
}
