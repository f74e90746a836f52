#pragma once
// A set over a small enumeration, in the manner of the class library's sets:
// built from a list of members, tested with Contains, compared whole.
#include <cstdint>
#include <initializer_list>

template <class TEnum>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<TEnum> Members) {
    for (TEnum M : Members) Include(M);
  }
  constexpr bool Contains(TEnum M) const { return (Bits >> static_cast<unsigned>(M)) & 1u; }
  constexpr void Include(TEnum M) { Bits |= 1u << static_cast<unsigned>(M); }
  constexpr void Exclude(TEnum M) { Bits &= ~(1u << static_cast<unsigned>(M)); }
  constexpr bool Empty() const { return Bits == 0; }
  constexpr uint32_t ToBits() const { return Bits; }
  friend constexpr bool operator==(TSet, TSet) = default;

 private:
  uint32_t Bits = 0;
};
