/*
 * Holds an exclusive flock for as long as its descriptor stays open. Acquire returns false only
 * when flock fails; if the file can't be opened or belongs to another user, it returns true with
 * no lock held.
 */
#include "support/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString TSingleInstanceLock::LockPath(const QString& Name) {
  const QByteArray Runtime = qgetenv("XDG_RUNTIME_DIR");
  struct stat St {};
  if (!Runtime.isEmpty() && ::stat(Runtime.constData(), &St) == 0 && S_ISDIR(St.st_mode) &&
      St.st_uid == ::getuid())
    return QString::fromLocal8Bit(Runtime) + QLatin1Char('/') + Name + QStringLiteral(".lock");
  // The user's ID in the name keeps users apart in the shared folder.
  return QStringLiteral("/tmp/%1-%2.lock").arg(Name).arg(::getuid());
}

bool TSingleInstanceLock::Acquire(const QString& Name) {
  // A lock already held answers for any later call, whatever the name.
  if (Fd >= 0) return true;
  const QByteArray Path = LockPath(Name).toLocal8Bit();
  // O_NOFOLLOW: in /tmp another user could plant a link in our place.
  const int File = ::open(Path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (File < 0) return true;  // no way to tell: run rather than refuse to start
  struct stat St {};
  if (::fstat(File, &St) != 0 || St.st_uid != ::getuid()) {
    ::close(File);
    return true;
  }
  if (::flock(File, LOCK_EX | LOCK_NB) != 0) {
    ::close(File);
    return false;
  }
  Fd = File;
  return true;
}

TSingleInstanceLock::~TSingleInstanceLock() {
  if (Fd >= 0) ::close(Fd);
}
