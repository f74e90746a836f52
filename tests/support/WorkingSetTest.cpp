#include "support/WorkingSet.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(WorkingSet, OnlyReadOnlyFileMappingsAreReleasable) {
  struct TCase {
    const char* Perms;
    const char* Path;
    bool Releasable;
  } const Cases[] = {
      {"r--p", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", true},
      {"r--s", "/var/cache/fontconfig/6cc7-le64.cache-8", true},
      {"r-xp", "/usr/lib/x86_64-linux-gnu/libharfbuzz.so.0.60000.0", true},
      {"r--p", "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so", true},
      {"rw-p", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
      {"rw-s", "/memfd:xorg (deleted)", false},
      {"r--p", "/tmp/font.ttf (deleted)", false},
      {"r--p", "[heap]", false},
      {"r--p", "[vvar]", false},
      {"r-xp", "[vdso]", false},
      {"r--p", "", false},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(IsReleasableMapping(C.Perms, C.Path), C.Releasable) << C.Perms << " " << C.Path;
}

// The resident KiB of the mapping that starts at Start, from smaps.
long ResidentKiB(const void* Start) {
  char Prefix[32];
  std::snprintf(Prefix, sizeof Prefix, "%lx-", reinterpret_cast<unsigned long>(Start));
  std::ifstream Smaps("/proc/self/smaps");
  std::string Line;
  bool In = false;
  while (std::getline(Smaps, Line)) {
    if (Line.find('-') < Line.find(' ') && Line.find(':') > Line.find(' '))
      In = Line.starts_with(Prefix);
    if (In && Line.starts_with("Rss:")) return std::stol(Line.substr(4));
  }
  return -1;
}

// A file of known bytes, mapped privately.
class TMappedFile {
 public:
  explicit TMappedFile(std::size_t Size) : FSize(Size) {
    FFd = mkstemp(FName);
    std::vector<char> Bytes(Size);
    for (std::size_t I = 0; I < Size; ++I) Bytes[I] = Expected(I);
    if (write(FFd, Bytes.data(), Size) != static_cast<ssize_t>(Size)) std::abort();
    // Read back from the disk like any file a program maps, not from the
    // large pages the write left in the page cache, which map whole.
    fdatasync(FFd);
    posix_fadvise(FFd, 0, 0, POSIX_FADV_DONTNEED);
  }
  ~TMappedFile() {
    if (FData != MAP_FAILED) munmap(FData, FSize);
    close(FFd);
    Delete();
  }
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  static char Expected(std::size_t I) { return static_cast<char>(I * 7 + 3); }
  char* Map(int Prot) {
    FData = mmap(nullptr, FSize, Prot, MAP_PRIVATE, FFd, 0);
    return static_cast<char*>(FData);
  }
  void Delete() { unlink(FName); }
  // Every byte of [From, To) as written to the file (to the end when To is 0).
  bool Holds(std::size_t From = 0, std::size_t To = 0) const {
    const char* Data = static_cast<const char*>(FData);
    for (std::size_t I = From; I < (To ? To : FSize); ++I)
      if (Data[I] != Expected(I)) return false;
    return true;
  }

 private:
  char FName[40] = "/tmp/murel-workingset-XXXXXX";
  std::size_t FSize;
  int FFd = -1;
  void* FData = MAP_FAILED;
};

constexpr std::size_t MiB = 1 << 20;

// Read before the snapshot: kept; read after it: dropped, and read back
// from the file.
TEST(WorkingSet, PagesReadSinceTheSnapshotGoAndComeBackFromTheFile) {
  TMappedFile File(4 * MiB);
  const char* Data = File.Map(PROT_READ);
  ASSERT_NE(Data, MAP_FAILED);
  ASSERT_TRUE(File.Holds(0, MiB / 4));
  const TResidentPages Before = TResidentPages::Now();
  const long PageKiB = sysconf(_SC_PAGESIZE) / 1024;
  long KeptKiB = 0;
  for (std::size_t At = 0; At < 4 * MiB; At += PageKiB * 1024)
    KeptKiB += Before.Holds(reinterpret_cast<std::uintptr_t>(Data + At)) ? PageKiB : 0;
  // The kernel maps some pages around each one read, not the whole file.
  ASSERT_GE(KeptKiB, 256);
  ASSERT_LT(KeptKiB, 2048);
  ASSERT_TRUE(File.Holds());
  ASSERT_EQ(ResidentKiB(Data), 4096);
  EXPECT_GE(ReleasePagesBeyond(Before), static_cast<std::size_t>(4096 - KeptKiB) * 1024);
  EXPECT_EQ(ResidentKiB(Data), KeptKiB);
  EXPECT_TRUE(File.Holds());
  EXPECT_GE(ReleasePagesBeyond(TResidentPages()), 4 * MiB);
  EXPECT_EQ(ResidentKiB(Data), 0);
}

TEST(WorkingSet, WhatCannotBeReadBackStays) {
  // Written, then made read-only: the pages are the program's, not the file's.
  TMappedFile Written(MiB);
  char* Copy = Written.Map(PROT_READ | PROT_WRITE);
  ASSERT_NE(Copy, MAP_FAILED);
  ASSERT_TRUE(Written.Holds());
  Copy[0] = 'x';
  ASSERT_EQ(mprotect(Copy, MiB, PROT_READ), 0);
  // Deleted while mapped: there is no file to read it back from.
  TMappedFile Deleted(MiB);
  const char* Gone = Deleted.Map(PROT_READ);
  ASSERT_NE(Gone, MAP_FAILED);
  ASSERT_TRUE(Deleted.Holds());
  Deleted.Delete();

  ReleasePagesBeyond(TResidentPages());
  EXPECT_EQ(Copy[0], 'x');
  EXPECT_TRUE(Written.Holds(1));
  EXPECT_GT(ResidentKiB(Gone), 900);
}

}  // namespace
