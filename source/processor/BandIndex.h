#pragma once

// One integer names a filter everywhere: the low cut, bands 1..6, the high cut.
namespace BandIndex
{
constexpr int none = -1;
constexpr int lowCut = 0;
constexpr int firstBand = 1;
constexpr int lastBand = 6;
constexpr int highCut = 7;
constexpr int count = 8;

constexpr bool isBand (int index) noexcept { return index >= firstBand && index <= lastBand; }
constexpr bool isCut (int index) noexcept { return index == lowCut || index == highCut; }
} // namespace BandIndex
