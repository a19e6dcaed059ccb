// The prime slot counts a hash table grows through.
#include "hash_table_growth.h"

namespace kalmo::containers {
namespace {

// Divisors up to the square root decide primality just as divisors up to half the
// candidate do, for every candidate above 4; the counts here start at 38.
bool isPrime(long long candidate) {
    if (candidate < 2) return false;
    for (long long divisor = 2; divisor * divisor <= candidate; ++divisor)
        if (candidate % divisor == 0) return false;
    return true;
}

} // namespace

int grownSlotCount(int count) {
    long long candidate = 2LL * count;
    while (candidate > 2 && !isPrime(candidate)) --candidate;
    return static_cast<int>(candidate);
}

} // namespace kalmo::containers
