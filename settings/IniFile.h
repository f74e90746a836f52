#pragma once
// An INI file read once into memory and written back in one piece.
//
// Reading follows the private-profile rules: section and key names match
// without regard to case, blanks around a value and quotation marks that
// enclose it are dropped, a string is cut to 2047 characters, an integer may
// be decimal or hexadecimal ("$1F4", "0x1F4"), and anything unreadable gives
// the caller's default. Writing updates an existing key where it stands,
// appends a new key at the end of its section and a new section at the end
// of the file, and keeps every other line byte for byte. UpdateFile replaces
// the file atomically, so a crash leaves either the old file or the new one.
// Only a regular file is read, and only up to 1 MiB: anything else reads as
// empty, its reason in ReadProblem(), and is never replaced.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

// A write the system refused; what() is "<full path> に書き込めません" (UTF-8).
class EIniWriteError : public std::runtime_error {
 public:
  explicit EIniWriteError(const QString& FullPath);
};

// The integer forms of a value: optional sign, then decimal digits within the
// signed 32-bit range, or "$"/"0x" and hexadecimal digits up to FFFFFFFF
// (taken modulo 2^32). Anything else, trailing text included, is no integer.
std::optional<int32_t> ParseIniInteger(const QString& Text);
// The value of one hexadecimal digit, either case; -1 for anything else.
int HexDigit(QChar C);

class TIniFile {
 public:
  // Reads the file once; a missing file is an empty one.
  explicit TIniFile(const QString& Path);

  QString FileName() const { return Path; }
  // Why the file that is there could not be read ("it is a FIFO, …");
  // empty when it was read or is missing.
  QString ReadProblem() const { return Problem; }

  QString ReadString(const QString& Section, const QString& Key, const QString& Default) const;
  // A value that names a file or folder: bytes that are no UTF-8 are kept
  // aside (support/FileName.h), so the name still leads there and is
  // written back as it was.
  QString ReadFileName(const QString& Section, const QString& Key, const QString& Default) const;
  int32_t ReadInteger(const QString& Section, const QString& Key, int32_t Default) const;
  bool ReadBool(const QString& Section, const QString& Key, bool Default) const;

  // Change the copy in memory; nothing reaches the disk before UpdateFile.
  // A value with a line break is not taken (it could not be read back as
  // it was): the key keeps its line, and the log says so. A value equal to
  // what the key's line reads as leaves the line as it is.
  void WriteString(const QString& Section, const QString& Key, const QString& Value);
  void WriteInteger(const QString& Section, const QString& Key, int32_t Value);
  void WriteBool(const QString& Section, const QString& Key, bool Value);

  // Replaces the file with the copy in memory (temporary file in the same
  // folder, synced, then renamed; the file's permission bits are kept). A
  // user's symbolic link stays and the file it leads to is replaced; root
  // writes through no link, and only in folders that no one else can
  // change. A file larger than a read takes (1 MiB) is not written. Throws
  // EIniWriteError when refused (a full disk, an I/O error included),
  // leaving the old file byte for byte and no temporary file.
  void UpdateFile();

 private:
  struct TLocation {
    std::ptrdiff_t SectionLine = -1;  // the section's header line, -1 when missing
    std::ptrdiff_t KeyLine = -1;      // the key's line, -1 when missing
    std::ptrdiff_t SectionEnd = -1;   // where a new key of the section goes
  };
  TLocation Find(const QString& Section, const QString& Key) const;
  // What follows "=" on the key's line, as it stands.
  std::optional<QByteArray> RawValue(const QString& Section, const QString& Key) const;

  QString Path;
  std::vector<QByteArray> Lines;  // without their line ends
  QByteArray LineEnd = "\n";
  bool Unreadable = false;  // exists but could not be read: never overwrite it
  QString Problem;
};

// Removes the temporary files that writes of Path interrupted by a crash or
// a power cut left beside it (never one whose writer still runs).
void RemoveStalePartials(const QString& Path);
