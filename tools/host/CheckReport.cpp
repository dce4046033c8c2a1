/*
 * Prints each check as it is counted, then derives the exit code from the failure count alone, so
 * zero checks also succeed.
 */
#include "CheckReport.h"

#include <iostream>

bool CheckReport::expect (bool passed, const juce::String& name, const juce::String& detail)
{
    ++(passed ? numPassed : numFailed);
    std::cout << (passed ? "PASS " : "FAIL ") << name << ": " << detail << std::endl;
    return passed;
}

int CheckReport::finish() const
{
    std::cout << numPassed << " passed, " << numFailed << " failed" << std::endl;
    return numFailed == 0 ? 0 : 1;
}
