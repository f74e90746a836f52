#include "program/Program.h"

#include "app/Unit_Main.h"
#include "forms/ErrorBox.h"
#include "forms/FontSubstitutes.h"
#include "platform/Platform.h"
#include "platform/QtPlatformPlugins.h"
#include "program/CommandLine.h"
#include "program/DesktopPlatform.h"
#include "program/ProgramForms.h"
#include "program/ToolkitSetup.h"
#include "sound/alsa/AlsaMixerDriver.h"
#include "sound/pulse/PulseMixerDriver.h"
#include "support/Log.h"
#include "support/SingleInstance.h"
#include "support/Translation.h"

#include <QApplication>
#include <QPixmapCache>
#include <QTimer>

#include <malloc.h>

#include <chrono>
#include <memory>

namespace {
// The sound server's own protocol where a server runs or is expected (it
// follows the user's default output, and a restarted server is waited for
// rather than replaced by a raw card); ALSA on machines without one. The
// choice asks the server nothing: one that hangs must not hold the start.
std::unique_ptr<TMixerDriver> MakeMixerDriver() {
  if (TPulseMixerDriver::ServerExpected()) {
    qCInfo(lcMixer) << "using the sound server";
    auto Pulse = std::make_unique<TPulseMixerDriver>();
    // Connects while the forms are made: a server that answers at once has
    // its device counted by the first scan.
    Pulse->GetNumDevs();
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

  DrawWithoutGraphicsDriver();
  // Qt would abort in the application's constructor, saying only that no
  // platform could be initialized.
  if (const QString Missing = MissingPlatformMessage(); !Missing.isEmpty()) {
    qCCritical(lcInput).noquote() << Missing;
    return 1;
  }
  const bool ThemeChosen = ChooseThemeWithoutGtk();
  QApplication App(argc, argv);
  if (ThemeChosen) {
    QGuiApplication::setDesktopSettingsAware(true);
    qunsetenv("QT_QPA_PLATFORMTHEME");
    FollowDesktopFont();
  }
  // The panel is often unmapped; only its Close() ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  // The toolkit's pixmap cache would keep what the tray icon, the menu and
  // the dialog drew for the whole run, and wake the program every 30 s
  // while it holds anything: all of it is small and drawn seldom.
  QPixmapCache::setCacheLimit(0);
  RegisterFontSubstitutes();
  InstallTranslation();
  UseDesktopPlatform(MakeDesktopPlatform());
  if (Options.ReadInputDevices) Platform().ReadInputDevices(Options.InputRecording);
  if (BeforeForms) BeforeForms();

  const std::unique_ptr<TMixerDriver> Driver = MakeMixerDriver();
  TProgramForms Forms(std::make_unique<TForm_murelMain>(Driver.get()));
  Forms.Panel().Show();
  // What starting needed and freed (on GNOME the shell's and the bus's
  // answers, 0.2 MiB) goes back to the system once they have come.
  QTimer::singleShot(std::chrono::seconds(3), [] { malloc_trim(0); });
  const int Result = QApplication::exec();
  // A loop that ended some other way closes the orderly way too: the
  // configuration is written before any form goes.
  Forms.Panel().EndUnattended();
  // What was reported on the way out reaches the desktop before the end.
  SettleQuietReports();
  return Result;
}
