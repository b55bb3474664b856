#pragma once
// Conversions of the battle arithmetic. Hit points, rates and attributes are single precision,
// as the game's are, so thresholds such as int(chance x 100) fall where the game's do; amounts
// that become ints saturate instead of overflowing (a NaN reads 0).

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

namespace BattleMath {

inline int toIntSat(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);  // truncates toward zero
}

inline int toIntSat(float v) {
    return toIntSat(static_cast<double>(v));
}

// A node's scale set to a bit-equal value changes nothing, so the (virtual) setter can be skipped.
inline bool sameBits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

inline int addSat(int a, int b) {
    const long long s = static_cast<long long>(a) + b;
    if (s > INT_MAX) return INT_MAX;
    if (s < INT_MIN) return INT_MIN;
    return static_cast<int>(s);
}

// The damage divisor (def - pen) x 0.01 + 1 never reaches zero or below: penetration at or above
// defence + 100 would divide by zero or turn a hit into a heal. It stops at this floor instead.
constexpr double kMinDamageDivisor = 0.01;

inline double damageDivisor(float def, float pen) {
    const float diff = def - pen;
    const double d = static_cast<double>(diff) * 0.01 + 1.0;
    return d < kMinDamageDivisor || std::isnan(d) ? kMinDamageDivisor : d;
}

inline float damageDivisorF(float def, float pen) {
    const float d = (def - pen) * 0.01f + 1.0f;
    return d < static_cast<float>(kMinDamageDivisor) || std::isnan(d) ? static_cast<float>(kMinDamageDivisor)
                                                                      : d;
}

}  // namespace BattleMath
