// Line-level model of the INI file: lines are kept as raw bytes so that the
// ones we do not own are written back exactly as they were read.
#include "settings/IniFile.h"

#include "support/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr qsizetype MaxStringLength = 2047;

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
  QFile File(Path);
  if (!File.exists()) return;
  if (!File.open(QIODevice::ReadOnly)) {
    Unreadable = true;
    return;
  }
  QByteArray Data = File.readAll();
  if (Data.startsWith("\xEF\xBB\xBF")) Data.remove(0, 3);  // kept out of the section names
  const bool Bom = File.size() != Data.size();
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

void TIniFile::UpdateFile() {
  const QString FullPath = QFileInfo(Path).absoluteFilePath();
  // A file we could not read would lose its other lines if we replaced it.
  if (Unreadable)
    Refuse(FullPath,
           QStringLiteral("it could not be read; replacing it would lose its other lines"));
  // The user's configuration folder is made on the first write, as the file is.
  QDir().mkpath(QFileInfo(Path).absolutePath());
  QSaveFile File(Path);
  File.setDirectWriteFallback(false);
  QByteArray Data;
  for (const QByteArray& Line : Lines) Data += Line + LineEnd;
  if (!File.open(QIODevice::WriteOnly)) Refuse(FullPath, File.errorString());
  // A full disk can take part of the data and report no error; the count
  // tells. The temporary file goes with File, uncommitted.
  if (File.write(Data) != Data.size()) Refuse(FullPath, File.errorString());
  if (!File.commit()) Refuse(FullPath, File.errorString());
  Written(FullPath);
}
