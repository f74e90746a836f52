#include "app/Program.h"

#include "app/CommandLine.h"
#include "app/DesktopPlatform.h"
#include "app/ProgramForms.h"
#include "app/Unit_Main.h"
#include "forms/FontSubstitutes.h"
#include "platform/Platform.h"
#include "sound/alsa/AlsaMixerDriver.h"
#include "sound/pulse/PulseMixerDriver.h"
#include "support/Log.h"
#include "support/SingleInstance.h"
#include "support/Translation.h"

#include <QApplication>

#include <memory>

namespace {
// The sound server's own protocol where a server runs or is expected (it
// follows the user's default output, and a restarted server is waited for
// rather than replaced by a raw card); ALSA on machines without one.
std::unique_ptr<TMixerDriver> MakeMixerDriver() {
  auto Pulse = std::make_unique<TPulseMixerDriver>();
  if (Pulse->GetNumDevs() > 0 || TPulseMixerDriver::ServerExpected()) {
    qCInfo(lcMixer) << "using the sound server";
    return Pulse;
  }
  qCInfo(lcMixer) << "no sound server: using ALSA";
  return std::make_unique<TAlsaMixerDriver>();
}
}  // namespace

int RunProgram(int& argc, char** argv, const std::function<void()>& BeforeForms) {
  const TCommandLine Options = HandleCommandLine(argc, argv);
  if (Options.ExitStatus) return *Options.ExitStatus;
  // A second copy ends at once, silently, before any window exists.
  TSingleInstanceLock Lock;
  if (!Lock.Acquire(QStringLiteral("Murel"))) return 0;

  QApplication App(argc, argv);
  // The panel is often unmapped; only its Close() ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  RegisterFontSubstitutes();
  InstallTranslation();
  UseDesktopPlatform(MakeDesktopPlatform());
  if (Options.ReadInputDevices) Platform().ReadInputDevices(Options.InputRecording);
  if (BeforeForms) BeforeForms();

  const std::unique_ptr<TMixerDriver> Driver = MakeMixerDriver();
  TProgramForms Forms(std::make_unique<TForm_murelMain>(Driver.get()));
  Forms.Panel().Show();
  const int Result = QApplication::exec();
  // A loop that ended some other way closes the orderly way too: the
  // configuration is written before any form goes.
  Forms.Panel().Close();
  return Result;
}
