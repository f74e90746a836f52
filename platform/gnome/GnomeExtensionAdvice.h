#pragma once
// What to tell the user when Murel's GNOME Shell extension is not running on
// a GNOME session: whether it is installed, which of its two forms the
// installed folder is (GNOME Shell 43 and 44, or 45 to 48) against the
// running shell's version, and what to do.

#include <QString>
#include <QStringList>

// Murel's extension as the shell names it.
inline const QString GnomeExtensionUuid = QStringLiteral("murel@murel.org");

// The states the shell gives an extension (org.gnome.Shell.Extensions).
namespace GnomeExtensionState {
constexpr int Enabled = 1;
constexpr int Failed = 3;
constexpr int OutOfDate = 4;
constexpr int Enabling = 8;
}  // namespace GnomeExtensionState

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
};

struct TGnomeExtensionAdvice {
  // What is missing and what to do, in sentences, without the preamble.
  QString Details;
  // The shell can enable the extension now (EnableExtension), and Murel
  // takes it up at once.
  bool CanEnable = false;
};

TGnomeExtensionAdvice AdviseOnGnomeExtension(const TGnomeExtensionFacts& Facts);

// The log's line: Left says the extension ran earlier in this session.
QString GnomeExtensionAdvice(const TGnomeExtensionFacts& Facts, bool Left = false);

// The extension's folder in the data folders, as the shell looks for it:
// the user's first; empty when none has it.
QString FindGnomeExtension();

// The shell versions Folder's metadata.json lists; empty when unreadable.
QStringList GnomeExtensionVersions(const QString& Folder);
