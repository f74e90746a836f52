/*
 * Reads a whole file into memory after checking its type by name, then again on the open
 * descriptor, and its size against the caller's limit. A result starts as missing; failures other
 * than absence go through one helper that sets the refused status and the reason. Data is filled
 * in only once the end of the file was reached within the limit.
 */
#include "support/RegularFile.h"

#include "support/FileName.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString NotRegularReason(unsigned Mode) {
  switch (Mode & S_IFMT) {
    case S_IFIFO:
      return QStringLiteral("it is a FIFO, not a regular file");
    case S_IFCHR:
      return QStringLiteral("it is a character device, not a regular file");
    case S_IFBLK:
      return QStringLiteral("it is a block device, not a regular file");
    case S_IFDIR:
      return QStringLiteral("it is a folder, not a regular file");
    case S_IFSOCK:
      return QStringLiteral("it is a socket, not a regular file");
    default:
      return QStringLiteral("it is not a regular file");
  }
}

TFileRead ReadRegularFile(const QString& Path, qint64 Limit) {
  TFileRead Result;
  const auto Refuse = [&Result](QString Why) {
    Result.Status = TFileRead::Refused;
    Result.Why = std::move(Why);
    return Result;
  };
  const QByteArray Name = EncodeFileName(Path);
  // The type first: opening some devices has effects of its own.
  struct stat St {};
  if (::stat(Name.constData(), &St) != 0) {
    // ENOTDIR means that a part of the path before the last is no folder, so the file is just as
    // absent.
    if (errno == ENOENT || errno == ENOTDIR) return Result;
    return Refuse(QString::fromLocal8Bit(std::strerror(errno)));
  }
  if (!S_ISREG(St.st_mode)) return Refuse(NotRegularReason(St.st_mode));
  // The name may lead elsewhere by now: whatever opened is checked again.
  const int Fd = ::open(Name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (Fd < 0) {
    if (errno == ENOENT) return Result;
    return Refuse(QString::fromLocal8Bit(std::strerror(errno)));
  }
  // Closes the descriptor on every return below.
  struct Closer {
    int Fd;
    ~Closer() { ::close(Fd); }
  } Close{Fd};
  if (::fstat(Fd, &St) != 0) return Refuse(QString::fromLocal8Bit(std::strerror(errno)));
  if (!S_ISREG(St.st_mode)) return Refuse(NotRegularReason(St.st_mode));
  const QString TooLarge =
      QStringLiteral("it is larger than %1 bytes, more than such a file holds").arg(Limit);
  if (St.st_size > Limit) return Refuse(TooLarge);
  // The size said may be wrong (a file still growing, /proc): read up to
  // one byte past the limit to tell.
  QByteArray Data;
  // The spare byte lets a file of the stated size meet its end without the buffer growing.
  Data.resize(static_cast<qsizetype>(St.st_size) + 1);
  qsizetype Got = 0;
  for (;;) {
    // A full buffer must grow first: a read of zero bytes returns 0 and would pass for the end.
    // With a stated size of 0 it goes from 1 byte to 4098, capped at Limit + 1.
    if (Got == Data.size()) {
      if (Got > Limit) return Refuse(TooLarge);
      Data.resize(std::min<qsizetype>(Data.size() * 2 + 4096, Limit + 1));
    }
    const ssize_t N = ::read(Fd, Data.data() + Got, static_cast<size_t>(Data.size() - Got));
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) return Refuse(QString::fromLocal8Bit(std::strerror(errno)));
    if (N == 0) break;
    Got += N;
  }
  if (Got > Limit) return Refuse(TooLarge);
  Data.truncate(Got);
  Result.Status = TFileRead::Read;
  Result.Data = std::move(Data);
  return Result;
}

bool IsFolder(const QString& Path) {
  struct stat St {};
  // A path that cannot be examined counts as no folder.
  return ::stat(EncodeFileName(Path).constData(), &St) == 0 && S_ISDIR(St.st_mode);
}
