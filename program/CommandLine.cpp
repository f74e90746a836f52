/*
 * Parses the arguments under a short-lived QCoreApplication and turns them into a TCommandLine.
 * Help, the version or an error is printed here and sets ExitStatus; otherwise that stays empty
 * and the input options are filled in. Qt's own options are declared only so that they do not
 * count as errors, and their values are not read here.
 */
#include "program/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "support/ProgramPath.h"

namespace {

// Qt's own options, which QApplication takes off the command line later;
// accepted here so that "murel -display :1" keeps working.
const char* const QtValueOptions[] = {"platform",        "platformpluginpath",
                                      "platformtheme",   "plugin",
                                      "display",         "geometry",
                                      "style",           "stylesheet",
                                      "title",           "session",
                                      "qwindowgeometry", "qwindowicon",
                                      "qwindowtitle"};
// Kept apart from those above because a value option takes the next argument with it: in "-display
// :1" the ":1" is a value, whereas a word after "-sync" is a positional argument and so an error.
const char* const QtFlagOptions[] = {"reverse", "nograb", "dograb", "sync", "widgetcount"};

void Print(FILE* Stream, const QString& Text) {
  std::fputs(Text.toLocal8Bit().constData(), Stream);
  std::fflush(Stream);
}

}  // namespace

TCommandLine HandleCommandLine(int argc, char** argv) {
  TCommandLine Result;
  // Without arguments the defaults stand, and no application object is made for nothing.
  if (argc <= 1) return Result;
  // No GUI here: a QCoreApplication needs no display.
  int Count = argc;
  // The constructor takes its count by reference and may change it, hence the copy.
  QCoreApplication App(Count, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral(MUREL_VERSION));

  QCommandLineParser Parser;
  // By default Qt would read "-display" as the bundled short options d, i, s and so on.
  Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  Parser.setApplicationDescription(
      QStringLiteral("Sets the master playback volume by moving the mouse: rest the cursor\n"
                     "on the top-left pixel of the screen and a panel opens there.\n\n"
                     "Configuration file: %1")
          .arg(ConfigFilePath()));
  // Our own two, so that Qt's --help-all (about options of no use here) stays out.
  const QCommandLineOption Help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Print this help and exit."));
  const QCommandLineOption Version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Print the version and exit."));
  const QCommandLineOption ReadDevices(
      QStringLiteral("read-input-devices"),
      QStringLiteral("Hidden mode on Wayland: read the keyboards and mice directly, since "
                     "the desktop shows them to no program. On GNOME, where Murel's shell "
                     "extension reports the pointer and Ctrl, Shift and Alt, this is needed "
                     "only for the arrow keys and M. This needs membership of the group "
                     "\"input\", which lets every program you run read every key typed, "
                     "passwords included. Not needed on X11."));
  const QCommandLineOption Replay(
      QStringLiteral("replay-input"),
      QStringLiteral("Hidden mode on Wayland: play back a recording of the input devices "
                     "made with \"libinput record\" (\"-\": standard input) instead of "
                     "reading them, to reproduce what happened."),
      QStringLiteral("file"));
  Parser.addOption(Help);
  Parser.addOption(Version);
  Parser.addOption(ReadDevices);
  Parser.addOption(Replay);
  for (const char* Name : QtValueOptions) {
    // The non-empty value name is what makes the option take a value.
    QCommandLineOption Option(QString::fromLatin1(Name), QString(), QStringLiteral("value"));
    Option.setFlags(QCommandLineOption::HiddenFromHelp);
    Parser.addOption(Option);
  }
  for (const char* Name : QtFlagOptions) {
    QCommandLineOption Option(QString::fromLatin1(Name));
    Option.setFlags(QCommandLineOption::HiddenFromHelp);
    Parser.addOption(Option);
  }

  // parse() reports a failure by its result, where process() would print and exit by itself.
  const bool Parsed = Parser.parse(QCoreApplication::arguments());
  // Help comes before the check for positional arguments, so "--help x" prints the help with
  // status 0. An unknown option makes Parsed false, so "--help --bogus" ends with status 2.
  if (Parsed && Parser.isSet(Help)) {
    Print(stdout, Parser.helpText());
    Result.ExitStatus = 0;
    return Result;
  }
  if (Parsed && Parser.isSet(Version)) {
    Print(stdout, QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                QCoreApplication::applicationVersion()));
    Result.ExitStatus = 0;
    return Result;
  }
  // Empty after a successful parse. Qt accepts positional arguments, but this program has none, so
  // the first one becomes the error.
  QString Error = Parser.errorText();
  if (Parsed && !Parser.positionalArguments().isEmpty())
    Error = QStringLiteral("Unexpected argument '%1'.").arg(Parser.positionalArguments().first());
  if (Error.isEmpty()) {
    Result.InputRecording = Parser.value(Replay);
    // A replay implies reading, since RunProgram looks at InputRecording only when
    // ReadInputDevices is set. "--replay-input f" thus gives true and "f", and
    // "--read-input-devices" alone gives true and an empty name.
    Result.ReadInputDevices = Parser.isSet(ReadDevices) || Parser.isSet(Replay);
    return Result;
  }
  // Both texts go in through one arg() call, so that a "%1" or "%2" typed by the user is not
  // replaced in turn. The application name was not set here, so Qt gives that of the executable.
  Print(stderr, QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                    .arg(QCoreApplication::applicationName(), Error));
  Result.ExitStatus = 2;
  return Result;
}
