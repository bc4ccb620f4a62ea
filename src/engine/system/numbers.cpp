/*
 * Reads integers and plain decimals from text, packs colours into one word, fills sine and cosine
 * tables, and keeps one global MT19937 generator. The generator's state array and index are shared
 * by seedRandomWith, seedRandom, refill and randomWord. Seeding sets the index to N, so the next
 * randomWord refills first. A generator used before any seeding seeds itself through legacySeed.
 * Nothing here takes a lock.
 */
#include "numbers.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace glint {

namespace {

// Reads the optional "-" and the integer digits; at is left on the first other character.
template <typename Real>
Real parseDecimal(const char* text) {
    const char* at = text;
    // Only a leading minus is taken, so "+1" and " 1" stop at once and give 0. There is no
    // exponent: "1e3" gives 1.
    bool negative = *at == '-';
    if (negative)
        ++at;
    Real value = 0;
    while (*at >= '0' && *at <= '9')
        value = value * 10 + static_cast<Real>(*at++ - '0');
    if (*at == '.') {
        ++at;
        Real scale = 1;
        // Each fraction digit is worth a tenth of the one before. "-2.75" gives 2, then 2 + 7/10 +
        // 5/100, then the sign: -2.75.
        while (*at >= '0' && *at <= '9') {
            scale *= 10;
            value += static_cast<Real>(*at++ - '0') / scale;
        }
    }
    return negative ? -value : value;
}

uint8_t channel(float value) {
    // Written as !(value > 0) so that NaN, like zero and negatives, gives 0.
    if (!(value > 0))
        return 0;
    if (value > 1)
        value = 1;
    // Truncates rather than rounds: 0.5 gives 127, and only 1 or more gives 255.
    return static_cast<uint8_t>(value * 255);
}

} // namespace

int parseInt(const char* text) {
    const char* at = text;
    bool negative = *at == '-';
    if (negative)
        ++at;
    // Unsigned arithmetic wraps where an overlong number would overflow.
    unsigned value = 0;
    while (*at >= '0' && *at <= '9')
        value = value * 10 + static_cast<unsigned>(*at++ - '0');
    // Negating in unsigned keeps "-2147483648" defined: its digits wrap to 2147483648u, and 0u
    // minus that converts to INT_MIN. "4294967297" wraps to 1, and "12abc" gives 12.
    return static_cast<int>(negative ? 0u - value : value);
}

float parseFloat(const char* text) { return parseDecimal<float>(text); }
long double parseDouble(const char* text) { return parseDecimal<long double>(text); }

uint32_t packColor(float r, float g, float b, float a) {
    // Red goes in the low byte and alpha in the high one: (1, 0.5, 0, 1) packs to 0xFF007FFF.
    return static_cast<uint32_t>(channel(r)) | static_cast<uint32_t>(channel(g)) << 8 |
           static_cast<uint32_t>(channel(b)) << 16 | static_cast<uint32_t>(channel(a)) << 24;
}

float sinTable[kTrigTableSize];
float cosTable[kTrigTableSize];

void initMathTables() {
    // The tables never change: every script system registers its commands
    // (and so calls this), but only the first call computes them.
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    for (int i = 0; i < kTrigTableSize; ++i) {
        // Entry i holds the angle i/kTrigTableSize of a full turn, so entry kTrigTableSize/4 is
        // sin 1 and cos 0, up to rounding.
        double angle = i * 2 * std::numbers::pi / kTrigTableSize;
        sinTable[i] = static_cast<float>(std::sin(angle));
        cosTable[i] = static_cast<float>(std::cos(angle));
    }
}

// The MT19937 generator of the published reference code.
namespace {

constexpr int N = 624;
constexpr int M = 397;
constexpr uint32_t kMatrixA = 0x9908B0DF;
constexpr uint32_t kUpperMask = 0x80000000;
constexpr uint32_t kLowerMask = 0x7FFFFFFF;

// The state words and the read position. An index of N means the next randomWord must refill.
uint32_t state[N];
int index = N + 1; // N + 1: never seeded

// The generator's first initialisation, kept for a generator used before seeding.
void legacySeed(uint32_t seed) {
    state[0] = seed;
    for (int i = 1; i < N; ++i)
        state[i] = 69069 * state[i - 1];
    index = N;
}

// Regenerates all N words at once. The three runs differ only in where the word M ahead is found.
// Up to N - M it lies ahead in the array; after that it wraps to the start (k + M - N); and the
// last word pairs with state[0].
void refill() {
    if (index == N + 1)
        legacySeed(4357);
    auto twist = [](uint32_t upper, uint32_t lower, uint32_t shifted) {
        uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
        return shifted ^ (y >> 1) ^ ((y & 1) ? kMatrixA : 0);
    };
    int k = 0;
    for (; k < N - M; ++k)
        state[k] = twist(state[k], state[k + 1], state[k + M]);
    for (; k < N - 1; ++k)
        state[k] = twist(state[k], state[k + 1], state[k + M - N]);
    state[N - 1] = twist(state[N - 1], state[0], state[M - 1]);
    index = 0;
}

} // namespace

void seedRandomWith(uint32_t seed) {
    state[0] = seed;
    for (int i = 1; i < N; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<uint32_t>(i);
    index = N;
}

void seedRandom() {
    uint32_t seed = 0;
    // Four bytes come from a random device. If neither device opens or reads, the clock's
    // milliseconds, cut to 32 bits, seed instead.
    for (const char* device : {"/dev/urandom", "/dev/random"}) {
        if (FILE* file = std::fopen(device, "rb")) {
            bool read = std::fread(&seed, sizeof seed, 1, file) == 1;
            std::fclose(file);
            if (read) {
                seedRandomWith(seed);
                return;
            }
        }
    }
    using namespace std::chrono;
    auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    seedRandomWith(static_cast<uint32_t>((now / 1000) * 1000 + now % 1000));
}

uint32_t randomWord() {
    if (index >= N)
        refill();
    // The word is scrambled by the shifts and masks before it is returned. The state word itself
    // stays as it is until the next refill.
    uint32_t y = state[index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680;
    y ^= (y << 15) & 0xEFC60000;
    y ^= y >> 18;
    return y;
}

// Scales by 1/2^32, so the result lies in [0, 1): the largest word gives 4294967295/4294967296,
// just under 1.
double random() { return randomWord() * (1.0 / 4294967296.0); }

} // namespace glint
