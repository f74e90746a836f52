#include "mixer/Mixers.h"

#include <cstring>

std::string MixerFieldName(const char* Field, size_t Size) {
  const char* End = static_cast<const char*>(std::memchr(Field, 0, Size));
  size_t Length = End ? static_cast<size_t>(End - Field) : Size;
  // Find the start of the last character; drop it when its bytes run past
  // the end, as a field cut in the middle of a character leaves them.
  size_t Start = Length;
  while (Start > 0 && Length - Start < 4 &&
         (static_cast<unsigned char>(Field[Start - 1]) & 0xC0) == 0x80)
    --Start;
  if (Start > 0) {
    const auto Lead = static_cast<unsigned char>(Field[Start - 1]);
    size_t Need = Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : Lead >= 0xC0 ? 2 : 1;
    if (Need > 1 && Length - (Start - 1) < Need) Length = Start - 1;
  }
  return std::string(Field, Length);
}
