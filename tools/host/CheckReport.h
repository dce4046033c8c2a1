#pragma once

#include <juce_core/juce_core.h>

// Prints one "PASS name: detail" or "FAIL name: detail" line per check and
// closes with a "N passed, N failed" line.
class CheckReport
{
public:
    // Records and prints one check; returns `passed` so callers can stop early.
    bool expect (bool passed, const juce::String& name, const juce::String& detail);

    int getNumFailed() const noexcept { return numFailed; }

    // Prints the summary line and returns the process exit code (1 on any failure).
    int finish() const;

private:
    int numPassed = 0, numFailed = 0;
};
