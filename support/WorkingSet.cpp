#include "support/WorkingSet.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

bool IsReleasableMapping(std::string_view Perms, std::string_view Path) {
  if (Perms.size() < 4 || Perms[0] != 'r' || Perms[1] != '-') return false;
  if (Path.empty() || Path.front() != '/') return false;  // anonymous, [heap], [vdso]...
  // A file replaced or deleted since it was mapped cannot be read back.
  return !Path.ends_with(" (deleted)");
}

namespace {

// Calls Visit(Start, End) for every releasable mapping with no page of its
// own: a page written once (a relocation, say) is the program's copy, and
// dropping it would lose it, not drop it.
template <class F>
void ForEachReleasable(F&& Visit) {
  // stdio rather than streams: streams would page in code of their own.
  // smaps, not maps: it tells a mapping's copied pages (Anonymous) apart.
  FILE* Smaps = std::fopen("/proc/self/smaps", "re");
  if (!Smaps) return;
  struct {
    unsigned long Start = 0, End = 0;
    bool Releasable = false, Written = false;
  } Current;
  const auto Flush = [&] {
    if (Current.Releasable && !Current.Written && Current.End > Current.Start)
      Visit(static_cast<std::uintptr_t>(Current.Start), static_cast<std::uintptr_t>(Current.End));
  };
  char* Buffer = nullptr;
  std::size_t Capacity = 0;
  while (getline(&Buffer, &Capacity, Smaps) > 0) {
    const std::string_view Line(Buffer);
    unsigned long Start = 0, End = 0, Anonymous = 0;
    char Perms[8] = {};
    int PathAt = 0;
    if (std::sscanf(Buffer, "%lx-%lx %7s %*s %*s %*s %n", &Start, &End, Perms, &PathAt) == 3 &&
        PathAt > 0) {
      Flush();
      std::string_view Path = Line.substr(static_cast<std::size_t>(PathAt));
      if (Path.ends_with('\n')) Path.remove_suffix(1);
      Current = {Start, End, IsReleasableMapping(Perms, Path), false};
    } else if (std::sscanf(Buffer, "Anonymous: %lu", &Anonymous) == 1 && Anonymous > 0) {
      Current.Written = true;
    }
  }
  Flush();
  std::free(Buffer);
  std::fclose(Smaps);
}

// Calls Visit(Page) for every page of [Start, End) mapped in this process,
// from its page map (bit 63: present).
template <class F>
void ForEachPresent(int PageMap, std::uintptr_t Start, std::uintptr_t End, std::size_t PageSize,
                    F&& Visit) {
  std::uint64_t Entries[512];
  for (std::uintptr_t Page = Start; Page < End;) {
    const std::size_t Want = std::min<std::size_t>(std::size(Entries), (End - Page) / PageSize);
    const ssize_t Read = pread(PageMap, Entries, Want * sizeof Entries[0],
                               static_cast<off_t>(Page / PageSize * sizeof Entries[0]));
    if (Read <= 0) return;
    const std::size_t Got = static_cast<std::size_t>(Read) / sizeof Entries[0];
    for (std::size_t I = 0; I < Got; ++I, Page += PageSize)
      if (Entries[I] >> 63) Visit(Page);
    if (Got < Want) return;
  }
}

std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

TResidentPages TResidentPages::Now() {
  TResidentPages Resident;
  const int PageMap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (PageMap < 0) return Resident;
  const std::size_t Size = PageSize();
  // smaps lists the mappings in address order, so the runs come sorted.
  ForEachReleasable([&](std::uintptr_t Start, std::uintptr_t End) {
    ForEachPresent(PageMap, Start, End, Size, [&](std::uintptr_t Page) {
      if (!Resident.Runs.empty() && Resident.Runs.back().second == Page)
        Resident.Runs.back().second = Page + Size;
      else
        Resident.Runs.emplace_back(Page, Page + Size);
    });
  });
  close(PageMap);
  Resident.Runs.shrink_to_fit();
  return Resident;
}

bool TResidentPages::Holds(std::uintptr_t Page) const {
  // The last run that starts at or before Page.
  const auto After =
      std::upper_bound(Runs.begin(), Runs.end(), Page,
                       [](std::uintptr_t Address, const auto& Run) { return Address < Run.first; });
  return After != Runs.begin() && Page < std::prev(After)->second;
}

std::size_t ReleasePagesBeyond(const TResidentPages& Kept) {
  std::size_t Dropped = 0;
  const int PageMap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (PageMap >= 0) {
    const std::size_t Size = PageSize();
    // Runs of neighbouring pages go in one call.
    std::uintptr_t RunStart = 0, RunEnd = 0;
    const auto Drop = [&] {
      if (RunEnd > RunStart &&
          madvise(reinterpret_cast<void*>(RunStart), RunEnd - RunStart, MADV_DONTNEED) == 0)
        Dropped += RunEnd - RunStart;
      RunStart = RunEnd = 0;
    };
    ForEachReleasable([&](std::uintptr_t Start, std::uintptr_t End) {
      ForEachPresent(PageMap, Start, End, Size, [&](std::uintptr_t Page) {
        if (Kept.Holds(Page)) return;
        if (Page != RunEnd) {
          Drop();
          RunStart = Page;
        }
        RunEnd = Page + Size;
      });
      Drop();
    });
    close(PageMap);
  }
  malloc_trim(0);
  return Dropped;
}
