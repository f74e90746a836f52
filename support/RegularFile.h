#pragma once
// Reading a file the user names (settings, a skin's description and
// bitmaps, an input recording) without ever waiting on it: a name that
// leads to a FIFO, a device, a folder or a socket is refused before it is
// opened for reading, the open itself does not block, and a file larger
// than the caller's limit, which no real one of its kind reaches, is
// refused rather than read whole.
#include <QByteArray>
#include <QString>

struct TFileRead {
  enum TStatus { Read, Missing, Refused };
  TStatus Status = Missing;
  QByteArray Data;  // when Read
  QString Why;      // when Refused: why, as a log line would end
};

TFileRead ReadRegularFile(const QString& Path, qint64 Limit);

// "it is a FIFO", "it is a character device", …: why a file of that type
// (st_mode) is no regular file.
QString NotRegularReason(unsigned Mode);
