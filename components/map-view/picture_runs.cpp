// Fixed-point runs over a picture: the exact span on it and the sampling of its pixels.
#include "picture_runs.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tavlo {
namespace {

// The least k in lo .. hi + 1 with p + k dp >= bound (dp > 0): guessed in doubles, then
// moved to the exact integer, which is a step or two away but for the steepest of runs.
std::int64_t firstAtLeast(std::int64_t p, std::int64_t dp, std::int64_t bound, std::int64_t lo,
                          std::int64_t hi) {
    // Positions with 32 fraction bits can need more than the 53 bits a double holds exactly, so
    // the guess may be off and the two integer loops below settle it.
    double guess =
        std::ceil((static_cast<double>(bound) - static_cast<double>(p)) / static_cast<double>(dp));
    // The guess is clamped to lo .. hi + 1 while still a double, because converting one outside
    // the range of std::int64_t is undefined.
    if (!(guess >= static_cast<double>(lo))) guess = static_cast<double>(lo);
    if (guess > static_cast<double>(hi + 1)) guess = static_cast<double>(hi + 1);
    auto k = static_cast<std::int64_t>(guess);
    while (k > lo && p + (k - 1) * dp >= bound) --k;
    while (k <= hi && p + k * dp < bound) ++k;
    // A result of hi + 1 means that no k of the range reaches the bound.
    return k;
}

// Narrows [lo, hi] to the k with 0 <= floor((p + k dp) / 2^32) < limit.
void narrow(std::int64_t p, std::int64_t dp, int limit, std::int64_t* lo, std::int64_t* hi) {
    const std::int64_t high = (static_cast<std::int64_t>(limit) << 32) - 1; // p + k dp <= high
    // A coordinate that does not move is inside for every k or for none; hi = lo - 1 marks the
    // range empty. This also keeps a zero step away from the division in firstAtLeast.
    if (dp == 0) {
        if (p < 0 || p > high) *hi = *lo - 1;
        return;
    }
    std::int64_t a = 0, b = 0;
    // With p at -1.5 pixels, dp 0.5 and limit 4 over 0 .. 20, a is 3 (position 0) and b is 11 - 1
    // = 10 (position 3.5).
    if (dp > 0) {
        a = firstAtLeast(p, dp, 0, *lo, *hi);
        b = firstAtLeast(p, dp, high + 1, *lo, *hi) - 1;
    } else {
        // The same on the line turned round: -p + k (-dp).
        a = firstAtLeast(-p, -dp, -high, *lo, *hi);
        // A turned position of 1 or more is a negative one on the real line, so the k before the
        // first of these is the last still on the picture.
        b = firstAtLeast(-p, -dp, 1, *lo, *hi) - 1;
    }
    // The range only shrinks, so calls for u and v in turn leave the intersection, and an empty
    // range stays empty.
    if (a > *lo) *lo = a;
    if (b < *hi) *hi = b;
}

template <bool keeping>
void samplePlain(std::uint32_t* out, std::uint32_t* kept, int count, const FixedRun& run,
                 const std::uint32_t* pixels, std::ptrdiff_t stride) {
    std::int64_t u = run.u, v = run.v;
    // The positions are stepped once more after the last pixel, so position count must fit in 63
    // bits too, though it is never read.
    for (int k = 0; k < count; ++k, u += run.du, v += run.dv) {
        const std::uint32_t pixel = pixels[(v >> 32) * stride + (u >> 32)];
        out[k] = pixel;
        if constexpr (keeping) kept[k] = pixel;
    }
}

#if defined(__x86_64__)
template <bool keeping>
__attribute__((target("avx2"))) void sampleAvx2(std::uint32_t* out, std::uint32_t* kept, int count,
                                                const FixedRun& run, const std::uint32_t* pixels,
                                                std::ptrdiff_t stride) {
    int k = 0;
    if (count >= 8) {
        const std::int64_t du = run.du, dv = run.dv;
        // Lanes 0 to 3 and 4 to 7 of eight positions; integer steps, so the same as one by one.
        __m256i ua = _mm256_set_epi64x(run.u + 3 * du, run.u + 2 * du, run.u + du, run.u);
        // The last argument goes into lane 0, so lane 0 holds the earliest position.
        __m256i va = _mm256_set_epi64x(run.v + 3 * dv, run.v + 2 * dv, run.v + dv, run.v);
        __m256i ub = _mm256_add_epi64(ua, _mm256_set1_epi64x(4 * du));
        __m256i vb = _mm256_add_epi64(va, _mm256_set1_epi64x(4 * dv));
        const __m256i stepU = _mm256_set1_epi64x(8 * du);
        const __m256i stepV = _mm256_set1_epi64x(8 * dv);
        // _mm256_mul_epu32 multiplies the low 32 bits of each lane as unsigned, so the stride must
        // be neither negative nor wider than 32 bits. It counts pixels, not bytes.
        const __m256i rowPixels = _mm256_set1_epi64x(stride);
        const auto* base = reinterpret_cast<const int*>(pixels);
        for (; k + 8 <= count; k += 8) {
            // Positions on the picture are not negative, so the logical shift floors them.
            const __m256i ia = _mm256_add_epi64(
                _mm256_mul_epu32(_mm256_srli_epi64(va, 32), rowPixels), _mm256_srli_epi64(ua, 32));
            const __m256i ib = _mm256_add_epi64(
                _mm256_mul_epu32(_mm256_srli_epi64(vb, 32), rowPixels), _mm256_srli_epi64(ub, 32));
            // The later four pixels go into the upper half, so the store writes them in run order.
            // The scale 4 is the size of a pixel in bytes.
            const __m256i eight = _mm256_set_m128i(_mm256_i64gather_epi32(base, ib, 4),
                                                   _mm256_i64gather_epi32(base, ia, 4));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), eight);
            if constexpr (keeping) _mm256_storeu_si256(reinterpret_cast<__m256i*>(kept + k), eight);
            ua = _mm256_add_epi64(ua, stepU);
            va = _mm256_add_epi64(va, stepV);
            ub = _mm256_add_epi64(ub, stepU);
            vb = _mm256_add_epi64(vb, stepV);
        }
    }
    if (k < count) {
        // The last count % 8 pixels, or a whole run shorter than eight, continue from the exact
        // integer position k; for count 19 these are k = 16 to 18.
        const FixedRun rest{run.u + k * run.du, run.v + k * run.dv, run.du, run.dv};
        samplePlain<keeping>(out + k, keeping ? kept + k : nullptr, count - k, rest, pixels,
                             stride);
    }
}
#endif

using Sampler = void (*)(std::uint32_t*, std::uint32_t*, int, const FixedRun&, const std::uint32_t*,
                         std::ptrdiff_t);

struct Samplers {
    Sampler plain, keeping;
};

Samplers chooseSamplers() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return Samplers{sampleAvx2<false>, sampleAvx2<true>};
#endif
    return Samplers{samplePlain<false>, samplePlain<true>};
}

// Filled during static initialization, so sampleRun must not be called from static initializers
// elsewhere, which may run before this one.
const Samplers samplers = chooseSamplers();

} // namespace

bool runOnPicture(const FixedRun& run, int last, int width, int height, int* first, int* final) {
    std::int64_t lo = 0, hi = last;
    narrow(run.u, run.du, width, &lo, &hi);
    narrow(run.v, run.dv, height, &lo, &hi);
    // The outputs are written only when a position lies on the picture.
    if (lo > hi) return false;
    *first = static_cast<int>(lo);
    *final = static_cast<int>(hi);
    return true;
}

void sampleRun(std::uint32_t* out, std::uint32_t* kept, int count, const FixedRun& run,
               const std::uint32_t* pixels, std::ptrdiff_t stride) {
    if (count <= 0) return;
    if (kept != nullptr) samplers.keeping(out, kept, count, run, pixels, stride);
    else samplers.plain(out, nullptr, count, run, pixels, stride);
}

void prefetchRun(const FixedRun& run, int count, int every, const std::uint32_t* pixels,
                 std::ptrdiff_t stride, int width, int height) {
    std::int64_t u = run.u, v = run.v;
    const std::int64_t du = run.du * every, dv = run.dv * every;
    // every must be positive, or the loop would not end; count 20 with every 8 fetches at 0, 8 and
    // 16.
    for (int k = 0; k < count; k += every, u += du, v += dv) {
        std::int64_t iu = u >> 32, iv = v >> 32;
        iu = iu < 0 ? 0 : (iu >= width ? width - 1 : iu);
        iv = iv < 0 ? 0 : (iv >= height ? height - 1 : iv);
        __builtin_prefetch(pixels + iv * stride + iu);
    }
}

} // namespace tavlo
