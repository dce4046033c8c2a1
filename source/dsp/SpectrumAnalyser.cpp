#include "dsp/SpectrumAnalyser.h"

SpectrumAnalyser::SpectrumAnalyser() = default;

void SpectrumAnalyser::prepare (double newSampleRate) { sampleRate = newSampleRate; }
void SpectrumAnalyser::pushSamples (const float*, int) {}
void SpectrumAnalyser::getSpectrum (std::vector<float>& out) const { out.assign (numBins, -94.0f); }
void SpectrumAnalyser::processFrame() {}
