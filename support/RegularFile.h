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

// Path's bytes are those of EncodeFileName (support/FileName.h): a name
// that is not UTF-8 is read as it stands.
TFileRead ReadRegularFile(const QString& Path, qint64 Limit);
// Whether Path leads to a folder (a link to one included).
bool IsFolder(const QString& Path);

// "it is a FIFO", "it is a character device", …: why a file of that type
// (st_mode) is no regular file.
QString NotRegularReason(unsigned Mode);
