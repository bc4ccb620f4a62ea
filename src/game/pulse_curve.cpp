/*
 * Builds a six-segment curve from numbered configuration keys and evaluates it, easing each
 * segment from one boundary factor to the next over cumulative end times.
 */
#include "pulse_curve.h"

#include <string>

#include "resource/config/configuration.h"
#include "scene/geometry/element_geometry.h"
#include "script/symbols/symbol.h"

namespace glint {

PulseCurve PulseCurve::fromConfiguration(const MConfiguration& config) {
    return fromKeys(config, "hud_pre_picking_factor_", "hud_pre_picking_time_");
}

PulseCurve PulseCurve::fromKeys(const MConfiguration& config, const char* factorKey, const char* timeKey) {
    PulseCurve curve;
    for (int i = 0; i < 6; ++i)
        curve.factors[i] = config.getFloat(intern(factorKey + std::to_string(i)), 1);
    // The ends accumulate: with the default 0.5 for every time, they step by 50 above ends[0].
    for (int i = 1; i <= 6; ++i)
        curve.ends[i] = curve.ends[i - 1] + config.getFloat(intern(timeKey + std::to_string(i)), 0.5f) * 100;
    return curve;
}

float PulseCurve::value(float x) const {
    for (int i = 1; i <= 6; ++i) {
        if (x > ends[i])
            continue;
        float length = ends[i] - ends[i - 1];
        if (length <= 0)
            return factors[i]; // an empty segment jumps to its end
        // The angle runs from 0 to 180 over the segment, so ease rises from 0 to 1 and is 0.5
        // halfway.
        float ease = (1 - tableSinCos(180 * (x - ends[i - 1]) / length).cos) / 2;
        return factors[i - 1] + (factors[i] - factors[i - 1]) * ease;
    }
    return 1;
}

} // namespace glint
