#pragma once
// What to tell the user when Murel's GNOME Shell extension is not running on
// a GNOME session: whether it is installed, which of its two forms the
// installed folder is (GNOME Shell 43 and 44, or 45 to 48) against the
// running shell's version, and what to do.

#include <QDBusConnection>
#include <QString>
#include <QStringList>

struct TGnomeExtensionFacts {
  // The folder the extension is installed in (the shell's, else the first
  // of the user's and the system's data folders that has it); empty: none.
  QString Folder;
  // The shell versions its metadata.json lists.
  QStringList Versions;
  // The running shell's version ("48.7"); empty when it did not answer.
  QString ShellVersion;
  // The shell's state of the extension (1 enabled, 2 disabled, 3 error,
  // 4 out of date, 6 found but not enabled); 0 when unknown to it.
  int State = 0;
  QString Error;
  // Wayland session: an extension enabled late takes a new login there.
  bool Wayland = false;
};

// The warning's text, one line.
QString GnomeExtensionAdvice(const TGnomeExtensionFacts& Facts);

// The extension's folder in the data folders, as the shell looks for it:
// the user's first; empty when none has it.
QString FindGnomeExtension();

// The shell versions Folder's metadata.json lists; empty when unreadable.
QStringList GnomeExtensionVersions(const QString& Folder);

// Asks the shell on Bus about the extension and logs the advice once the
// answers are in (or after a bound); nothing waits for them.
void WarnMissingGnomeExtension(QDBusConnection Bus, bool Wayland);
