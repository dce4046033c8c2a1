/*
 * Holds the strings that tie a parameter's declaration, its lookup and its saved value together.
 * Saved state finds values by these IDs, so a renamed one no longer matches older sessions. The
 * constants have internal linkage: each source file that includes them builds its own copies at
 * start-up, so other static initialisers should not rely on them.
 */
#pragma once

#include <juce_core/juce_core.h>

// The IDs of the 24 host parameters, in the order the host lists them.
namespace ParamIDs
{
const juce::String band1Gain { "band1_gain" };
const juce::String band2Gain { "band2_gain" };
const juce::String band3Gain { "band3_gain" };
const juce::String band4Gain { "band4_gain" };
const juce::String band5Gain { "band5_gain" };
const juce::String band6Gain { "band6_gain" };
const juce::String band7Gain { "band7_gain" };
const juce::String band1Freq { "band1_freq" };
const juce::String band2Freq { "band2_freq" };
const juce::String band3Freq { "band3_freq" };
const juce::String band4Freq { "band4_freq" };
const juce::String band5Freq { "band5_freq" };
const juce::String band6Freq { "band6_freq" };
const juce::String band7Freq { "band7_freq" };
const juce::String qGlobal { "q_global" };
const juce::String gainGlobal { "gain_global" };
const juce::String freqGlobal { "freq_global" };
const juce::String tone { "tone" };
const juce::String highcutEnabled { "highcut_enabled" };
const juce::String highcutFreq { "highcut_freq" };
const juce::String highcutQ { "highcut_q" };
const juce::String lowcutEnabled { "lowcut_enabled" };
const juce::String lowcutFreq { "lowcut_freq" };
const juce::String lowcutQ { "lowcut_q" };

// "band3_gain" and friends, formed at run time from a band number 1..7.
inline juce::String bandGain (int band) { return "band" + juce::String (band) + "_gain"; }
// The number is not checked: 0 gives "band0_freq", which names no parameter.
inline juce::String bandFreq (int band) { return "band" + juce::String (band) + "_freq"; }
} // namespace ParamIDs
