#pragma once

// Values that the parameter layout, the factory programs and the graph's
// reset all mean the same by.
namespace ParameterDefaults
{
constexpr float q = 0.707f;

// The default frequency of band 1..6; bands beyond share band 6's.
constexpr float bandFrequency (int band) noexcept
{
    switch (band)
    {
        case 1: return 60.0f;
        case 2: return 151.0f;
        case 3: return 381.0f;
        case 4: return 960.0f;
        case 5: return 2420.0f;
        default: return 6090.0f;
    }
}

// A switch parameter counts as on above half way.
constexpr bool isOn (float switchValue) noexcept { return switchValue > 0.5f; }
} // namespace ParameterDefaults
