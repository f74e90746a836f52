/*
 * Decides from the command line alone whether the program goes on or ends with an exit status. The
 * arguments pass through a short-lived Qt core application into a parser that knows help, version
 * and Qt's own options. Help and version print to stdout and give 0, a wrong argument prints to
 * stderr and gives 2, and no value means carry on.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "platform/ProgramPath.h"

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
const char* const QtFlagOptions[] = {"reverse", "nograb", "dograb", "sync", "widgetcount"};

void Print(FILE* Stream, const QString& Text) {
  std::fputs(Text.toLocal8Bit().constData(), Stream);
  std::fflush(Stream);
}

}  // namespace

std::optional<int> HandleCommandLine(int argc, char** argv) {
  if (argc <= 1) return std::nullopt;
  // No GUI here: a QCoreApplication needs no display.
  int Count = argc;
  // Qt keeps a reference to Count, so it must outlive App. App is gone on return, which leaves
  // room for another application object, as Qt allows one at a time.
  QCoreApplication App(Count, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral(MUREL_VERSION));

  QCommandLineParser Parser;
  // Without this, "-display" would be read as the single letters d, i, s and so on.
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
  Parser.addOption(Help);
  Parser.addOption(Version);
  for (const char* Name : QtValueOptions) {
    // The value name makes the parser take the next argument too: in "-display :1" the ":1" would
    // otherwise count as positional and be refused below.
    QCommandLineOption Option(QString::fromLatin1(Name), QString(), QStringLiteral("value"));
    Option.setFlags(QCommandLineOption::HiddenFromHelp);
    Parser.addOption(Option);
  }
  for (const char* Name : QtFlagOptions) {
    QCommandLineOption Option(QString::fromLatin1(Name));
    Option.setFlags(QCommandLineOption::HiddenFromHelp);
    Parser.addOption(Option);
  }

  // Unlike process(), parse() leaves printing and exiting to this function. After a failed parse
  // even --help ends in the error message.
  const bool Parsed = Parser.parse(QCoreApplication::arguments());
  if (Parsed && Parser.isSet(Help)) {
    Print(stdout, Parser.helpText());
    return 0;
  }
  if (Parsed && Parser.isSet(Version)) {
    Print(stdout, QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                QCoreApplication::applicationVersion()));
    return 0;
  }
  // Empty after a successful parse, so only a stray positional argument can then fill it.
  QString Error = Parser.errorText();
  if (Parsed && !Parser.positionalArguments().isEmpty())
    Error = QStringLiteral("Unexpected argument '%1'.").arg(Parser.positionalArguments().first());
  if (Error.isEmpty()) return std::nullopt;
  Print(stderr, QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                    .arg(QCoreApplication::applicationName(), Error));
  return 2;
}
