#pragma once
// Linear mapping between an element's raw range [Min, Max] and 0..65535.
// Both directions round to the nearest integer, exact halves to the even
// one; a non-zero value never lands on the raw minimum (it would silence a
// coarse control at 1 %), so every non-zero value stays audible.
#include <cstdint>

uint32_t AlsaRawToValue(long Raw, long Min, long Max);
long AlsaValueToRaw(uint32_t Value, long Min, long Max);
