#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A few seconds of stereo music-like test material at 120 bpm: chords of
// harmonic tones, a bass line and pink-ish noise bursts, peaking at -6 dBFS.
// The same sample rate and length always give the same samples.
juce::AudioBuffer<float> makeTestProgramme (double sampleRate, double seconds);
