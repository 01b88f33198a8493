#pragma once
// Four single-precision values side by side in one SSE register, for the
// models whose many cells go through the same steps together. Every
// operation here gives in each lane the bits that the same operation on one
// float gives (IEEE add, subtract, multiply, divide, square root and
// compare; floor, sgn and the others as the scalar functions of the models
// define them), so arithmetic written on lanes computes exactly what it
// computes one value at a time. Baseline x86-64 only (SSE2): nothing here
// needs a newer processor.
#include <emmintrin.h>

#include <bit>
#include <cstdint>

namespace soltraza::propagation::lanes {

inline constexpr int width = 4;
using Lanes = float __attribute__((vector_size(16)));
// What comparing lanes gives: all bits set in a lane where it holds, none where not.
using Mask = std::int32_t __attribute__((vector_size(16)));

inline Lanes splat(float x) { return Lanes{x, x, x, x}; }

// a where the mask holds, b elsewhere.
inline Lanes select(Mask mask, Lanes a, Lanes b) {
  return std::bit_cast<Lanes>((std::bit_cast<Mask>(a) & mask) | (std::bit_cast<Mask>(b) & ~mask));
}
inline Lanes select(Mask mask, float a, Lanes b) { return select(mask, splat(a), b); }
inline Lanes select(Mask mask, Lanes a, float b) { return select(mask, a, splat(b)); }
inline Lanes select(Mask mask, float a, float b) { return select(mask, splat(a), splat(b)); }
inline Mask select(Mask mask, Mask a, Mask b) { return (a & mask) | (b & ~mask); }

// Bit i set where lane i of the mask holds.
inline unsigned bits(Mask mask) { return static_cast<unsigned>(_mm_movemask_ps(std::bit_cast<__m128>(mask))); }

// |x|: the sign bit cleared, as fabs does.
inline Lanes abs(Lanes x) { return std::bit_cast<Lanes>(std::bit_cast<Mask>(x) & 0x7fffffff); }

// Finite: neither an infinity nor a NaN.
inline Mask finite(Lanes x) { return abs(x) <= 3.40282347e38f; }

// 1, 0 or -1 for a positive, zero or negative value (0 for a NaN).
inline Lanes sgn(Lanes x) {
  const Lanes one = splat(1.0f);
  return std::bit_cast<Lanes>((x > 0.0f) & std::bit_cast<Mask>(one)) -
         std::bit_cast<Lanes>((x < 0.0f) & std::bit_cast<Mask>(one));
}

// a < b ? a : b and a > b ? a : b, lane by lane (b where either is a NaN):
// what the comparisons of the scalar code choose, in one instruction.
inline Lanes less_of(Lanes a, Lanes b) { return _mm_min_ps(a, b); }
inline Lanes greater_of(Lanes a, Lanes b) { return _mm_max_ps(a, b); }

// An argument of the arc functions beyond +-1 counts as +-1.
inline Lanes clamp_unit(Lanes x) { return greater_of(splat(-1.0f), less_of(splat(1.0f), x)); }

inline Lanes sqrt(Lanes x) { return _mm_sqrt_ps(x); }

// The largest whole number not above x. Below 2^23 a float may have a
// fraction: its whole part towards zero (exact there), one less where that
// is above x. Zeros keep their sign; larger values, the infinities and NaN
// are their own floor.
inline Lanes floor(Lanes x) {
  const Lanes toward_zero = __builtin_convertvector(std::bit_cast<Mask>(_mm_cvttps_epi32(x)), Lanes);
  const Lanes below = select(toward_zero > x, toward_zero - 1.0f, toward_zero);
  return select((abs(x) < 8388608.0f) & (x != 0.0f), below, x);
}

}  // namespace soltraza::propagation::lanes
