#pragma once
// Files on disk for the configuration tests, each in its own temporary folder.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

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

// A tmpfs of 64 KiB of its own (root only: others get Why), unmounted at
// the end.
struct TSmallFileSystem {
  QTemporaryDir Dir;
  QString Path = Dir.path();
  QString Why;
  TSmallFileSystem() {
    if (::mount("murel-test", QFile::encodeName(Path).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=64k,mode=0700") != 0)
      Why = QString::fromLocal8Bit(std::strerror(errno));
  }
  ~TSmallFileSystem() {
    if (Why.isEmpty()) ::umount2(QFile::encodeName(Path).constData(), MNT_DETACH);
  }
  bool Mounted() const { return Why.isEmpty(); }
  // Takes every free block with a file of its own.
  void Fill() const {
    QFile Filler(Path + QStringLiteral("/filler"));
    if (!Filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
    const QByteArray Block(4096, 'f');
    while (Filler.write(Block) > 0) {
    }
  }
};
