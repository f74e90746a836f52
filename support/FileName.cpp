/*
 * Converts file names between raw bytes and QString so that bytes which are no UTF-8 survive the
 * round trip. Decoding tests one sequence at a time and turns a byte that starts no valid one into
 * a lone surrogate; encoding copies the text between such surrogates as UTF-8 and restores the
 * byte for each.
 */
#include "support/FileName.h"

#include <cstdint>

namespace {
constexpr char16_t EscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at Bytes[I] and its code point, or
// 0: overlong forms, surrogates and values past U+10FFFF are no UTF-8.
int Sequence(const QByteArray& Bytes, qsizetype I, char32_t& Code) {
  const auto At = [&](qsizetype K) { return static_cast<uint8_t>(Bytes[K]); };
  const uint8_t B = At(I);
  int Length;
  char32_t Min;
  if (B < 0x80) {
    Code = B;
    return 1;
  }
  if ((B & 0xE0) == 0xC0) {
    Length = 2, Min = 0x80, Code = B & 0x1F;
  } else if ((B & 0xF0) == 0xE0) {
    Length = 3, Min = 0x800, Code = B & 0x0F;
  } else if ((B & 0xF8) == 0xF0) {
    Length = 4, Min = 0x10000, Code = B & 0x07;
  } else {
    return 0;
  }
  if (I + Length > Bytes.size()) return 0;
  for (int K = 1; K < Length; ++K) {
    if ((At(I + K) & 0xC0) != 0x80) return 0;
    Code = (Code << 6) | (At(I + K) & 0x3F);
  }
  // Min catches overlong forms: C0 80 yields code 0, below 0x80. Refusing encoded surrogates keeps
  // a decoded name from holding an escape that stood for no single byte.
  if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return 0;
  return Length;
}

bool Escaped(char16_t U) { return U >= EscapeBase + 0x80 && U <= EscapeBase + 0xFF; }
}  // namespace

QString DecodeFileName(const QByteArray& Bytes) {
  QString Name;
  Name.reserve(Bytes.size());
  for (qsizetype I = 0; I < Bytes.size();) {
    char32_t Code = 0;
    const int Length = Sequence(Bytes, I, Code);
    if (Length == 0) {
      // Only one byte is escaped before testing resumes: E3 81 41 becomes U+DCE3, U+DC81, "A".
      Name += QChar(char16_t(EscapeBase + static_cast<uint8_t>(Bytes[I])));
      ++I;
      continue;
    }
    if (Code >= 0x10000) {
      const char32_t Both[] = {Code};
      Name += QString::fromUcs4(Both, 1);
    } else {
      Name += QChar(char16_t(Code));
    }
    I += Length;
  }
  return Name;
}

QByteArray EncodeFileName(const QString& Name) {
  QByteArray Bytes;
  Bytes.reserve(Name.size());
  qsizetype Start = 0;
  // One step past the end flushes the text after the last escape.
  for (qsizetype I = 0; I <= Name.size(); ++I) {
    if (I < Name.size() && !Escaped(Name[I].unicode())) continue;
    Bytes += Name.mid(Start, I - Start).toUtf8();
    if (I < Name.size()) Bytes += char(Name[I].unicode() - EscapeBase);
    Start = I + 1;
  }
  return Bytes;
}

QString ShownFileName(const QString& Name) {
  QString Shown = Name;
  for (QChar& C : Shown)
    if (Escaped(C.unicode())) C = QChar(QChar::ReplacementCharacter);
  return Shown;
}
