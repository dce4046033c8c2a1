#pragma once

#include <algorithm>

// A cut filter's slope (12..72 dB/oct in steps of 12) travels as a "code" in the
// Q range: code = (12 F - 12) * 9.9 / 60 + 0.1 for step F = 1..6.
namespace SlopeCode
{
// The step F (1..6) that a stored slope value falls into.
inline int stepOf (float storedValue) noexcept
{
    const float x = (storedValue - 0.1f) / 9.9f;

    if (! (x >= 0.0f))
        return 1;

    const int step = 1 + static_cast<int> (std::min (x, 1.0f) * 5.999f);
    return std::clamp (step, 1, 6);
}

// The code of step F.
inline float codeOfStep (int step) noexcept { return (static_cast<float> (12 * step - 12) * 9.9f) / 60.0f + 0.1f; }

// The code of the step a stored slope value falls into.
inline float slopeCode (float storedValue) noexcept { return codeOfStep (stepOf (storedValue)); }
} // namespace SlopeCode
