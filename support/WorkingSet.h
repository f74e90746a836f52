#pragma once
// Gives back what a popup brought in and idle never touches again.
//
// Drawing text the first time runs the text machinery (font matching,
// shaping, rasterising) and reads font files and fontconfig's caches, and the
// kernel maps 64 KiB around every page read (fault-around): a few kanji of a
// menu hold megabytes of code and of one font file resident, although the
// glyphs are cached in the heap once drawn. Such pages are clean copies of
// files: dropping them from the process costs nothing but a page fault from
// the page cache should they be read again. The pages resident once the
// program has started stay: they are what the idle program itself runs.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// True for the mappings whose pages may be dropped: read-only file mappings,
// code and data, whose file is still there. Perms and Path as
// /proc/PID/maps writes them.
bool IsReleasableMapping(std::string_view Perms, std::string_view Path);

// The resident pages of the releasable mappings at one moment.
class TResidentPages {
 public:
  static TResidentPages Now();
  bool Holds(std::uintptr_t Page) const;

 private:
  // Runs of neighbouring pages, [first, end) in address order: a few
  // hundred where the pages are thousands.
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> Runs;
};

// Drops every resident page of the releasable mappings that Kept does not
// hold, and the heap's free pages. Returns the bytes dropped.
std::size_t ReleasePagesBeyond(const TResidentPages& Kept);
