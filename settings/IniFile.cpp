// Line-level model of the INI file: lines are kept as raw bytes so that the
// ones we do not own are written back exactly as they were read.
#include "settings/IniFile.h"

#include "support/Log.h"
#include "support/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

constexpr qsizetype MaxStringLength = 2047;
// Far more than any configuration or skin description holds.
constexpr qint64 MaxFileSize = 1 << 20;

QByteArray TrimBlanks(QByteArray Text) {
  qsizetype B = 0, E = Text.size();
  while (B < E && (Text[B] == ' ' || Text[B] == '\t')) ++B;
  while (E > B && (Text[E - 1] == ' ' || Text[E - 1] == '\t')) --E;
  return Text.mid(B, E - B);
}

bool SameName(const QByteArray& Raw, const QString& Name) {
  return QString::fromUtf8(Raw).compare(Name, Qt::CaseInsensitive) == 0;
}

// "[name]" gives name; anything else nothing.
std::optional<QByteArray> SectionName(const QByteArray& Line) {
  const QByteArray T = TrimBlanks(Line);
  if (!T.startsWith('[')) return std::nullopt;
  const qsizetype Close = T.indexOf(']');
  return TrimBlanks(T.mid(1, Close < 0 ? -1 : Close - 1));
}

// "name=value" gives name; anything else nothing.
std::optional<QByteArray> KeyName(const QByteArray& Line) {
  const qsizetype Eq = Line.indexOf('=');
  if (Eq < 0) return std::nullopt;
  return TrimBlanks(Line.left(Eq));
}

// Whether the last write was refused: the log says when that changes, not
// at every refused write.
bool WriteRefused = false;

[[noreturn]] void Refuse(const QString& FullPath, const QString& Why) {
  if (!WriteRefused)
    qCWarning(lcSettings).noquote() << "cannot write" << FullPath + QStringLiteral(":") << Why;
  WriteRefused = true;
  throw EIniWriteError(FullPath);
}

void Written(const QString& FullPath) {
  if (WriteRefused) qCInfo(lcSettings).noquote() << "can write" << FullPath << "again";
  WriteRefused = false;
}

QString Unquote(QString Value) {
  if (Value.size() >= 2 && (Value.front() == u'"' || Value.front() == u'\'') &&
      Value.back() == Value.front())
    return Value.mid(1, Value.size() - 2);
  return Value;
}

}  // namespace

EIniWriteError::EIniWriteError(const QString& FullPath)
    : std::runtime_error(QCoreApplication::translate("TIniFile", "%1 に書き込めません")
                             .arg(FullPath)
                             .toStdString()) {}

TIniFile::TIniFile(const QString& Path) : Path(Path) {
  TFileRead File = ReadRegularFile(Path, MaxFileSize);
  if (File.Status == TFileRead::Missing) return;
  if (File.Status == TFileRead::Refused) {
    Unreadable = true;
    Problem = File.Why;
    return;
  }
  QByteArray& Data = File.Data;
  const bool Bom = Data.startsWith("\xEF\xBB\xBF");
  if (Bom) Data.remove(0, 3);  // kept out of the section names
  if (Data.isEmpty()) return;
  const QList<QByteArray> Split = Data.split('\n');
  Lines.assign(Split.begin(), Split.end());
  if (Data.endsWith('\n')) Lines.pop_back();
  if (!Lines.empty() && Lines.front().endsWith('\r')) LineEnd = "\r\n";
  // All of them: a save writes one line end, so keeping the rest would make
  // every save shorten the line again.
  for (QByteArray& Line : Lines)
    while (Line.endsWith('\r')) Line.chop(1);
  if (Bom) Lines.front().prepend("\xEF\xBB\xBF");
}

TIniFile::TLocation TIniFile::Find(const QString& Section, const QString& Key) const {
  TLocation Where;
  bool Inside = false;
  const qsizetype Bom = !Lines.empty() && Lines.front().startsWith("\xEF\xBB\xBF") ? 3 : 0;
  for (std::size_t I = 0; I < Lines.size(); ++I) {
    const QByteArray Line = I == 0 ? Lines[I].mid(Bom) : Lines[I];
    if (const auto Name = SectionName(Line)) {
      if (Inside) break;  // only the first section of that name counts
      Inside = SameName(*Name, Section);
      if (Inside) {
        Where.SectionLine = static_cast<std::ptrdiff_t>(I);
        Where.SectionEnd = Where.SectionLine + 1;
      }
      continue;
    }
    if (!Inside) continue;
    if (!TrimBlanks(Line).isEmpty()) Where.SectionEnd = static_cast<std::ptrdiff_t>(I) + 1;
    if (Where.KeyLine < 0)
      if (const auto Name = KeyName(Line); Name && SameName(*Name, Key))
        Where.KeyLine = static_cast<std::ptrdiff_t>(I);
  }
  return Where;
}

QString TIniFile::ReadString(const QString& Section, const QString& Key,
                             const QString& Default) const {
  const TLocation Where = Find(Section, Key);
  if (Where.KeyLine < 0) return Default;
  const QByteArray& Line = Lines[static_cast<std::size_t>(Where.KeyLine)];
  const QString Value = Unquote(QString::fromUtf8(TrimBlanks(Line.mid(Line.indexOf('=') + 1))));
  qsizetype Length = std::min(Value.size(), MaxStringLength);
  if (Length < Value.size() && Value[Length - 1].isHighSurrogate()) --Length;
  return Value.left(Length);
}

int32_t TIniFile::ReadInteger(const QString& Section, const QString& Key, int32_t Default) const {
  return ParseIniInteger(ReadString(Section, Key, QString())).value_or(Default);
}

bool TIniFile::ReadBool(const QString& Section, const QString& Key, bool Default) const {
  return ReadInteger(Section, Key, Default ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& Section, const QString& Key, const QString& Value) {
  // A line break would end the line there and make the rest a line of its
  // own, which no read gives back: the key keeps what it had.
  if (Value.contains(u'\n') || Value.contains(u'\r')) {
    qCWarning(lcSettings).noquote()
        << QStringLiteral(
               "%1 is not saved: its value holds a line break, which a line of %2 "
               "cannot")
               .arg(Key, QFileInfo(Path).absoluteFilePath());
    return;
  }
  const TLocation Where = Find(Section, Key);
  if (Where.KeyLine >= 0) {
    QByteArray& Line = Lines[static_cast<std::size_t>(Where.KeyLine)];
    Line = *KeyName(Line) + '=' + Value.toUtf8();
  } else if (Where.SectionLine >= 0) {
    Lines.insert(Lines.begin() + Where.SectionEnd, Key.toUtf8() + '=' + Value.toUtf8());
  } else {
    if (!Lines.empty() && !TrimBlanks(Lines.back()).isEmpty()) Lines.emplace_back();
    Lines.push_back('[' + Section.toUtf8() + ']');
    Lines.push_back(Key.toUtf8() + '=' + Value.toUtf8());
  }
}

void TIniFile::WriteInteger(const QString& Section, const QString& Key, int32_t Value) {
  WriteString(Section, Key, QString::number(Value));
}

void TIniFile::WriteBool(const QString& Section, const QString& Key, bool Value) {
  WriteString(Section, Key, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

namespace {

// The temporary file a write fills before it takes the file's place:
// ".murel.ini.partial-XXXXXX" beside "murel.ini".
QByteArray PartialPrefix(const QByteArray& Name) { return '.' + Name + ".partial-"; }
constexpr int PartialRandom = 6;

QString ErrnoText(int Error) { return QString::fromLocal8Bit(std::strerror(Error)); }

struct TFd {
  int Fd = -1;
  explicit TFd(int Fd) : Fd(Fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};

// Root writes only where no one else could have placed a link or swap a
// folder: the folder and each one above it owned by root and writable by
// no one else (a sticky folder such as /tmp lets no one move root's
// entries). Empty when safe, else why not.
QString UnsafeForRoot(const QString& Folder) {
  QString Canonical = QFileInfo(Folder).canonicalFilePath();
  if (Canonical.isEmpty()) return QStringLiteral("its folder cannot be resolved");
  for (QString Dir = Canonical;; Dir = QFileInfo(Dir).path()) {
    struct stat St {};
    if (::lstat(QFile::encodeName(Dir).constData(), &St) != 0)
      return QStringLiteral("%1: %2").arg(Dir, ErrnoText(errno));
    if (St.st_uid != 0)
      return QStringLiteral("running as root, it is not written in %1, which another user owns")
          .arg(Dir);
    if ((St.st_mode & (S_IWGRP | S_IWOTH)) && !(St.st_mode & S_ISVTX))
      return QStringLiteral("running as root, it is not written in %1, which others may change")
          .arg(Dir);
    if (Dir == QLatin1String("/")) return {};
  }
}

// The nearest folder of Folder that exists (itself, or one above it).
QString NearestExisting(QString Folder) {
  while (!QFileInfo::exists(Folder) && QFileInfo(Folder).path() != Folder)
    Folder = QFileInfo(Folder).path();
  return Folder;
}

// A temporary file of ours in the folder, open for writing and locked: a
// lock that can be taken tells a later start that its writer has gone.
int CreatePartial(int Dir, const QByteArray& Name, QByteArray& PartialName) {
  static constexpr char Letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    PartialName = PartialPrefix(Name);
    for (int I = 0; I < PartialRandom; ++I)
      PartialName += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)];
    const int Fd = ::openat(Dir, PartialName.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (Fd >= 0) {
      ::flock(Fd, LOCK_EX | LOCK_NB);
      return Fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool WriteAll(int Fd, const QByteArray& Data) {
  qsizetype Done = 0;
  while (Done < Data.size()) {
    const ssize_t N = ::write(Fd, Data.constData() + Done, static_cast<size_t>(Data.size() - Done));
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) {
      if (N == 0) errno = ENOSPC;
      return false;
    }
    Done += N;
  }
  return true;
}

}  // namespace

void TIniFile::UpdateFile() {
  const QString FullPath = QFileInfo(Path).absoluteFilePath();
  // A file we could not read would lose its other lines if we replaced it.
  if (Unreadable)
    Refuse(FullPath,
           QStringLiteral("it could not be read (%1); replacing it would lose its other lines")
               .arg(Problem));
  const bool Root = ::geteuid() == 0;
  QString Target = FullPath;
  struct stat St {};
  const bool Exists = ::lstat(QFile::encodeName(FullPath).constData(), &St) == 0;
  if (Exists && S_ISLNK(St.st_mode)) {
    if (Root)
      Refuse(FullPath, QStringLiteral("it is a symbolic link, which root does not write through"));
    // A user's link (to a file kept elsewhere) stays a link: the file it
    // leads to is replaced.
    const QString Resolved = QFileInfo(FullPath).canonicalFilePath();
    if (!Resolved.isEmpty()) Target = Resolved;
  }
  const QString Folder = QFileInfo(Target).path();
  // The user's configuration folder is made on the first write, as the file is.
  if (Root)
    if (const QString Why = UnsafeForRoot(NearestExisting(Folder)); !Why.isEmpty())
      Refuse(FullPath, Why);
  QDir().mkpath(Folder);
  if (Root)
    if (const QString Why = UnsafeForRoot(Folder); !Why.isEmpty()) Refuse(FullPath, Why);

  const TFd Dir(::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (Dir.Fd < 0) Refuse(FullPath, ErrnoText(errno));
  const QByteArray Name = QFile::encodeName(QFileInfo(Target).fileName());
  // The file's permission bits stay; a new file takes the umask's.
  struct stat Old {};
  const bool HadFile = ::fstatat(Dir.Fd, Name.constData(), &Old, AT_SYMLINK_NOFOLLOW) == 0;
  // Replacing a file its owner made read-only would go against the owner.
  if (HadFile && !Root && ::faccessat(Dir.Fd, Name.constData(), W_OK, AT_EACCESS) != 0)
    Refuse(FullPath, ErrnoText(errno));

  QByteArray Data;
  for (const QByteArray& Line : Lines) Data += Line + LineEnd;
  QByteArray PartialName;
  const TFd Partial(CreatePartial(Dir.Fd, Name, PartialName));
  if (Partial.Fd < 0) Refuse(FullPath, ErrnoText(errno));
  // From here a failure takes the temporary file away: the old file stays
  // as it was. A full disk shows at the write or only at the sync.
  const auto Fail = [&](int Error) {
    ::unlinkat(Dir.Fd, PartialName.constData(), 0);
    Refuse(FullPath, ErrnoText(Error));
  };
  if (HadFile && ::fchmod(Partial.Fd, Old.st_mode & 07777) != 0) Fail(errno);
  if (!WriteAll(Partial.Fd, Data)) Fail(errno);
  if (::fsync(Partial.Fd) != 0) Fail(errno);
  if (::renameat(Dir.Fd, PartialName.constData(), Dir.Fd, Name.constData()) != 0) Fail(errno);
  // The new name itself survives a power cut; some file systems cannot tell.
  ::fsync(Dir.Fd);
  Written(FullPath);
}

void RemoveStalePartials(const QString& Path) {
  const QFileInfo Info(QFileInfo(Path).absoluteFilePath());
  if (::geteuid() == 0 && !UnsafeForRoot(Info.path()).isEmpty()) return;
  const QByteArray Prefix = PartialPrefix(QFile::encodeName(Info.fileName()));
  const TFd Dir(
      ::open(QFile::encodeName(Info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (Dir.Fd < 0) return;
  // The names compared as they are: a name filter would compile a regular
  // expression at every start.
  std::vector<QByteArray> Names;
  const int Copy = ::fcntl(Dir.Fd, F_DUPFD_CLOEXEC, 0);
  const std::unique_ptr<DIR, int (*)(DIR*)> Listing(Copy >= 0 ? ::fdopendir(Copy) : nullptr,
                                                    ::closedir);
  if (!Listing && Copy >= 0) ::close(Copy);
  while (const dirent* Entry = Listing ? ::readdir(Listing.get()) : nullptr) {
    const size_t Length = std::strlen(Entry->d_name);
    if (Length == size_t(Prefix.size()) + PartialRandom &&
        std::memcmp(Entry->d_name, Prefix.constData(), size_t(Prefix.size())) == 0)
      Names.emplace_back(Entry->d_name);
  }
  for (const QByteArray& Name : Names) {
    const TFd File(::openat(Dir.Fd, Name.constData(),
                            O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat Open {
    }, Named{};
    // A writer that still runs holds its lock.
    if (File.Fd < 0 || ::fstat(File.Fd, &Open) != 0 || !S_ISREG(Open.st_mode) ||
        Open.st_uid != ::geteuid() || ::flock(File.Fd, LOCK_EX | LOCK_NB) != 0)
      continue;
    if (::fstatat(Dir.Fd, Name.constData(), &Named, AT_SYMLINK_NOFOLLOW) == 0 &&
        Named.st_dev == Open.st_dev && Named.st_ino == Open.st_ino)
      ::unlinkat(Dir.Fd, Name.constData(), 0);
  }
}
