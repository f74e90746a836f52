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

TEST(WorkingSet, OnlyUnwrittenDataFilesAreReleasable) {
  struct TCase {
    const char* Perms;
    const char* Path;
    bool Releasable;
  } const Cases[] = {
      {"r--p", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", true},
      {"r--s", "/var/cache/fontconfig/6cc7-le64.cache-8", true},
      {"r--p", "/usr/share/mime/mime.cache", true},
      {"r-xp", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
      {"rw-p", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
      {"rw-s", "/memfd:xorg (deleted)", false},
      {"r--p", "/usr/lib/x86_64-linux-gnu/libQt6Core.so.6.4.2", false},
      {"r--p", "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so", false},
      {"r--p", "/tmp/font.ttf (deleted)", false},
      {"r--p", "[heap]", false},
      {"r--p", "[vvar]", false},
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
  // Every byte as written to the file, but the first Changed ones.
  bool Holds(std::size_t Changed = 0) const {
    const char* Data = static_cast<const char*>(FData);
    for (std::size_t I = Changed; I < FSize; ++I)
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

TEST(WorkingSet, ReadPagesOfADataFileGoAndComeBackFromTheFile) {
  TMappedFile File(MiB);
  const char* Data = File.Map(PROT_READ);
  ASSERT_NE(Data, MAP_FAILED);
  ASSERT_TRUE(File.Holds());
  EXPECT_GT(ResidentKiB(Data), 900);
  EXPECT_GE(ReleaseDataPages(), MiB);
  EXPECT_EQ(ResidentKiB(Data), 0);
  EXPECT_TRUE(File.Holds());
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

  ReleaseDataPages();
  EXPECT_EQ(Copy[0], 'x');
  EXPECT_TRUE(Written.Holds(1));
  EXPECT_GT(ResidentKiB(Gone), 900);
}

}  // namespace
