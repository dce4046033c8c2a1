#pragma once

#include "processor/PluginProcessor.h"

// Reaches the processor's private members for the tests; the processor names this
// struct as a friend. Only between blocks: the audio thread owns the chain.
struct ProcessorTestAccess
{
    static const EqChain& eqChain (const MIRVELAudioProcessor& processor) { return processor.eqChain; }
};
