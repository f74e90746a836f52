// Line-level model of the INI file: lines are kept as raw bytes so that the
// ones we do not own are written back exactly as they were read.
#include "settings/IniFile.h"

#include "support/FileName.h"
#include "support/Log.h"
#include "support/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

std::optional<QByteArray> TIniFile::RawValue(const QString& Section, const QString& Key) const {
  const TLocation Where = Find(Section, Key);
  if (Where.KeyLine < 0) return std::nullopt;
  const QByteArray& Line = Lines[static_cast<std::size_t>(Where.KeyLine)];
  return Line.mid(Line.indexOf('=') + 1);
}

namespace {
QString ValueOf(const QByteArray& Raw, QString (*Decode)(const QByteArray&)) {
  const QString Value = Unquote(Decode(TrimBlanks(Raw)));
  qsizetype Length = std::min(Value.size(), MaxStringLength);
  if (Length < Value.size() && Value[Length - 1].isHighSurrogate()) --Length;
  return Value.left(Length);
}

QString FromUtf8(const QByteArray& Bytes) { return QString::fromUtf8(Bytes); }
}  // namespace

QString TIniFile::ReadString(const QString& Section, const QString& Key,
                             const QString& Default) const {
  const auto Raw = RawValue(Section, Key);
  return Raw ? ValueOf(*Raw, FromUtf8) : Default;
}

QString TIniFile::ReadFileName(const QString& Section, const QString& Key,
                               const QString& Default) const {
  const auto Raw = RawValue(Section, Key);
  return Raw ? ValueOf(*Raw, DecodeFileName) : Default;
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
  const QByteArray Bytes = EncodeFileName(Value);
  if (Where.KeyLine >= 0) {
    QByteArray& Line = Lines[static_cast<std::size_t>(Where.KeyLine)];
    // A value read and written back unchanged keeps its line as it stands:
    // its quotes, its blanks, a text past 2047 characters, bytes that are
    // no UTF-8.
    const QByteArray Raw = Line.mid(Line.indexOf('=') + 1);
    if (Value == ValueOf(Raw, FromUtf8) || Value == ValueOf(Raw, DecodeFileName)) return;
    Line = *KeyName(Line) + '=' + Bytes;
  } else if (Where.SectionLine >= 0) {
    Lines.insert(Lines.begin() + Where.SectionEnd, Key.toUtf8() + '=' + Bytes);
  } else {
    if (!Lines.empty() && !TrimBlanks(Lines.back()).isEmpty()) Lines.emplace_back();
    Lines.push_back('[' + Section.toUtf8() + ']');
    Lines.push_back(Key.toUtf8() + '=' + Bytes);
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
  explicit TFd(int Fd = -1) : Fd(Fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() { Reset(); }
  void Reset(int New = -1) {
    if (Fd >= 0) ::close(Fd);
    Fd = New;
  }
  int Release() { return std::exchange(Fd, -1); }
};

// The folders of a path, outermost first ("." and empty parts left out).
std::deque<QByteArray> Components(const QByteArray& Path) {
  std::deque<QByteArray> Parts;
  for (const QByteArray& Part : Path.split('/'))
    if (!Part.isEmpty() && Part != ".") Parts.push_back(Part);
  return Parts;
}

QByteArray ParentOf(const QByteArray& Path) {
  const qsizetype Slash = Path.lastIndexOf('/');
  return Slash <= 0 ? QByteArray("/") : Path.left(Slash);
}

// Why root may not write in a folder of this status, or nothing.
QString NotRootsOwn(const struct stat& St, const QByteArray& Path) {
  const QString Shown = ShownFileName(DecodeFileName(Path));
  if (St.st_uid != 0)
    return QStringLiteral("running as root, it is not written in %1, which another user owns")
        .arg(Shown);
  if ((St.st_mode & (S_IWGRP | S_IWOTH)) && !(St.st_mode & S_ISVTX))
    return QStringLiteral("running as root, it is not written in %1, which others may change")
        .arg(Shown);
  return {};
}

// Root's way to a folder, walked from "/" down one component at a time,
// each opened beneath the one before without following a link: every
// folder on it must be root's and writable by no one else (a sticky one
// such as /tmp lets no one move root's entries), so no one else could have
// placed a link or swapped a folder on the way. A link is followed only
// when root owns it (/lib on a merged /usr, /var/run): its target is
// walked the same way. With Create, the missing folders are made on the
// way, root's as well. The open folder, or -1 and Why.
int OpenFolderAsRoot(const QByteArray& Folder, bool Create, QString& Why) {
  std::deque<QByteArray> Rest = Components(Folder);
  QByteArray Walked = "/";  // holds no link: each part was opened as a folder
  TFd Dir(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const auto Check = [&](int Fd, const QByteArray& Path) {
    struct stat St {};
    if (::fstat(Fd, &St) != 0) {
      Why = ErrnoText(errno);
      return false;
    }
    Why = NotRootsOwn(St, Path);
    return Why.isEmpty();
  };
  if (Dir.Fd < 0) {
    Why = ErrnoText(errno);
    return -1;
  }
  if (!Check(Dir.Fd, Walked)) return -1;
  const auto Restart = [&](const QByteArray& From) {
    std::deque<QByteArray> Parts = Components(From);
    Rest.insert(Rest.begin(), Parts.begin(), Parts.end());
    Walked = "/";
    Dir.Reset(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return Dir.Fd >= 0;
  };
  int Links = 0;
  while (!Rest.empty()) {
    const QByteArray Part = Rest.front();
    Rest.pop_front();
    const QByteArray Path = (Walked == "/" ? QByteArray() : Walked) + '/' + Part;
    if (Part == "..") {
      // What Walked names is real, so its parent is the one "..": leads to.
      if (!Restart(ParentOf(Walked))) return Why = ErrnoText(errno), -1;
      continue;
    }
    TFd Next(::openat(Dir.Fd, Part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (Next.Fd < 0) {
      const int Error = errno;
      struct stat Link {};
      if (::fstatat(Dir.Fd, Part.constData(), &Link, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(Link.st_mode)) {
        if (Link.st_uid != 0)
          return Why = QStringLiteral(
                           "running as root, it is not written through %1, a symbolic link "
                           "that another user made")
                           .arg(ShownFileName(DecodeFileName(Path))),
                 -1;
        QByteArray Target(PATH_MAX, '\0');
        const ssize_t N = ::readlinkat(Dir.Fd, Part.constData(), Target.data(), Target.size());
        if (N < 0 || ++Links > 40) return Why = ErrnoText(N < 0 ? errno : ELOOP), -1;
        Target.truncate(N);
        if (Target.startsWith('/')) {
          if (!Restart(Target)) return Why = ErrnoText(errno), -1;
        } else {
          std::deque<QByteArray> Parts = Components(Target);
          Rest.insert(Rest.begin(), Parts.begin(), Parts.end());
        }
        continue;
      }
      if (Error != ENOENT || !Create)
        return Why = QStringLiteral("%1: %2").arg(ShownFileName(DecodeFileName(Path)),
                                                  ErrnoText(Error)),
               -1;
      if (::mkdirat(Dir.Fd, Part.constData(), 0777) != 0 && errno != EEXIST)
        return Why = QStringLiteral("%1: %2").arg(ShownFileName(DecodeFileName(Path)),
                                                  ErrnoText(errno)),
               -1;
      // Opened as any other: what is there now is checked, whoever made it.
      Rest.push_front(Part);
      continue;
    }
    if (!Check(Next.Fd, Path)) return -1;
    Dir.Reset(Next.Release());
    Walked = Path;
  }
  return Dir.Release();
}

// The folder of the file, open; a user's own folders are made on the way
// as a user's write finds them. -1 and Why when refused.
int OpenFolder(const QString& Folder, bool Create, QString& Why) {
  if (::geteuid() == 0) return OpenFolderAsRoot(EncodeFileName(Folder), Create, Why);
  if (Create) QDir().mkpath(Folder);
  const int Fd = ::open(EncodeFileName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) Why = ErrnoText(errno);
  return Fd;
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
  if (!Root) {
    // A user's link (to a file kept elsewhere) stays a link: the file it
    // leads to is replaced.
    struct stat St {};
    if (::lstat(EncodeFileName(FullPath).constData(), &St) == 0 && S_ISLNK(St.st_mode))
      if (const QString Resolved = QFileInfo(FullPath).canonicalFilePath(); !Resolved.isEmpty())
        Target = Resolved;
  }
  // The user's configuration folder is made on the first write, as the file is.
  QString Why;
  const TFd Dir(OpenFolder(QFileInfo(Target).path(), true, Why));
  if (Dir.Fd < 0) Refuse(FullPath, Why);
  const QByteArray Name = EncodeFileName(QFileInfo(Target).fileName());
  if (Root) {
    struct stat St {};
    if (::fstatat(Dir.Fd, Name.constData(), &St, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(St.st_mode))
      Refuse(FullPath, QStringLiteral("it is a symbolic link, which root does not write through"));
  }
  // The file's permission bits stay; a new file takes the umask's.
  struct stat Old {};
  const bool HadFile = ::fstatat(Dir.Fd, Name.constData(), &Old, AT_SYMLINK_NOFOLLOW) == 0;
  // Replacing a file its owner made read-only would go against the owner.
  if (HadFile && !Root && ::faccessat(Dir.Fd, Name.constData(), W_OK, AT_EACCESS) != 0)
    Refuse(FullPath, ErrnoText(errno));

  QByteArray Data;
  for (const QByteArray& Line : Lines) Data += Line + LineEnd;
  // The next start reads no more than this: a longer file would lose every
  // setting it holds.
  if (Data.size() > MaxFileSize)
    Refuse(FullPath, QStringLiteral("it would be %1 bytes, larger than the %2 that a start reads; "
                                    "the file stays as it was")
                         .arg(Data.size())
                         .arg(MaxFileSize));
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
  QString Why;
  TFd Dir(OpenFolder(Info.path(), false, Why));
  if (Dir.Fd < 0) return;
  const QByteArray Prefix = PartialPrefix(EncodeFileName(Info.fileName()));
  // The names compared as they are (a name filter would compile a regular
  // expression at every start), in the folder that was opened, whatever its
  // name leads to now.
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
