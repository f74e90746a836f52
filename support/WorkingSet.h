#pragma once
// Gives back what a popup brought in and idle never touches again.
//
// Drawing text the first time maps font files and fontconfig's caches, and
// the kernel maps 64 KiB around every glyph read (fault-around): a few kanji
// of a menu hold megabytes of one font file resident, although the glyphs
// are cached in the heap once drawn. Such pages are clean copies of files:
// dropping them from the process costs nothing but a page fault should they
// be read again.
#include <cstddef>
#include <string_view>

// True for the mappings ReleaseDataPages drops: read-only, not executable,
// file-backed data that is no shared library (fonts, caches, MIME data).
// Perms and Path as /proc/PID/maps writes them.
bool IsReleasableMapping(std::string_view Perms, std::string_view Path);

// Drops the resident pages of every such mapping of this process, and the
// heap's free pages. Returns the bytes of the mappings advised.
std::size_t ReleaseDataPages();
