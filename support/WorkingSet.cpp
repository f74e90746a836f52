#include "support/WorkingSet.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

bool IsReleasableMapping(std::string_view Perms, std::string_view Path) {
  if (Perms.size() < 4 || Perms[0] != 'r' || Perms[1] != '-' || Perms[2] != '-') return false;
  if (Path.empty() || Path.front() != '/') return false;  // anonymous, [heap], [vdso]...
  // A file replaced or deleted since it was mapped cannot be read back.
  if (Path.ends_with(" (deleted)")) return false;
  // A library's read-only segments (constants, unwind tables) are read by
  // its code all the time.
  const std::string_view Name = Path.substr(Path.rfind('/') + 1);
  return Name.find(".so") == std::string_view::npos;
}

namespace {

struct TMapping {
  std::uintptr_t Start = 0, End = 0;
  bool Releasable = false;
  // Pages written once (copied from the file) would be lost, not dropped.
  bool Written = false;
};

std::size_t Release(const TMapping& M) {
  if (!M.Releasable || M.Written || M.End <= M.Start) return 0;
  const std::size_t Length = M.End - M.Start;
  return madvise(reinterpret_cast<void*>(M.Start), Length, MADV_DONTNEED) == 0 ? Length : 0;
}

}  // namespace

std::size_t ReleaseDataPages() {
  // stdio rather than streams: streams would page in code of their own.
  // smaps, not maps: it tells a mapping's copied pages (Anonymous) apart.
  FILE* Smaps = std::fopen("/proc/self/smaps", "re");
  if (!Smaps) return 0;
  std::size_t Advised = 0;
  TMapping Current;
  char* Buffer = nullptr;
  std::size_t Capacity = 0;
  while (getline(&Buffer, &Capacity, Smaps) > 0) {
    const std::string_view Line(Buffer);
    unsigned long Start = 0, End = 0, Anonymous = 0;
    char Perms[8] = {};
    int PathAt = 0;
    if (std::sscanf(Buffer, "%lx-%lx %7s %*s %*s %*s %n", &Start, &End, Perms, &PathAt) == 3 &&
        PathAt > 0) {
      Advised += Release(Current);
      std::string_view Path = Line.substr(static_cast<std::size_t>(PathAt));
      if (Path.ends_with('\n')) Path.remove_suffix(1);
      Current = TMapping{Start, End, IsReleasableMapping(Perms, Path), false};
    } else if (std::sscanf(Buffer, "Anonymous: %lu", &Anonymous) == 1 && Anonymous > 0) {
      Current.Written = true;
    }
  }
  Advised += Release(Current);
  std::free(Buffer);
  std::fclose(Smaps);
  malloc_trim(0);
  return Advised;
}
