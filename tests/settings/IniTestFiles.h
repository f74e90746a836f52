#pragma once
// Files on disk for the configuration tests, each in its own temporary folder.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

inline QByteArray ReadBytes(const QString& Path) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

inline void WriteBytes(const QString& Path, const QByteArray& Data) {
  QFile File(Path);
  if (File.open(QIODevice::WriteOnly | QIODevice::Truncate)) File.write(Data);
}

struct TIniFolder {
  QTemporaryDir Dir;
  QString Path = Dir.filePath(QStringLiteral("murel.ini"));
  QStringList Entries() const {
    return QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
};
