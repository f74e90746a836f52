// The integer forms the configuration file accepts.
#include "settings/IniFile.h"

#include <cstdint>

int HexDigit(QChar C) {
  const char16_t U = C.unicode();
  if (U >= u'0' && U <= u'9') return U - u'0';
  if (U >= u'a' && U <= u'f') return U - u'a' + 10;
  if (U >= u'A' && U <= u'F') return U - u'A' + 10;
  return -1;
}

std::optional<int32_t> ParseIniInteger(const QString& Text) {
  qsizetype I = 0;
  const qsizetype N = Text.size();
  while (I < N && Text[I] == u' ') ++I;
  bool Negative = false;
  if (I < N && (Text[I] == u'-' || Text[I] == u'+')) Negative = Text[I++] == u'-';

  bool Hex = false;
  if (I < N && Text[I] == u'$') {
    Hex = true;
    ++I;
  } else if (I + 1 < N && Text[I] == u'0' && (Text[I + 1] == u'x' || Text[I + 1] == u'X')) {
    Hex = true;
    I += 2;
  }
  if (I == N) return std::nullopt;

  // Hexadecimal spans the unsigned 32-bit range and wraps into the signed
  // one ("$FFFFFFFF" is -1); decimal must fit the signed range itself.
  const uint64_t Limit = Hex ? 0xFFFFFFFFull : (Negative ? 0x80000000ull : 0x7FFFFFFFull);
  uint64_t Value = 0;
  for (; I < N; ++I) {
    const int D =
        Hex ? HexDigit(Text[I])
            : (Text[I].isDigit() && Text[I].unicode() < 128 ? Text[I].unicode() - u'0' : -1);
    if (D < 0) return std::nullopt;
    Value = Value * (Hex ? 16 : 10) + static_cast<uint64_t>(D);
    if (Value > Limit) return std::nullopt;
  }
  const uint32_t Bits = static_cast<uint32_t>(Negative ? (0 - Value) : Value);
  return static_cast<int32_t>(Bits);
}
