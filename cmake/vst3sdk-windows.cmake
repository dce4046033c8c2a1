# Project include for building Steinberg's VST3 SDK with MinGW-w64 on Linux: the
# SDK picks its platform from the host before project() runs, so it is set again
# here, after project(); and its programs' entry point is wmain.
set(SMTG_WIN TRUE CACHE INTERNAL "The platform which was detected by SMTG")
set(SMTG_LINUX FALSE CACHE INTERNAL "The platform which was detected by SMTG")
add_link_options(-municode)
