# Lets a test, benchmark or tool link the plug-in's library and see the same
# JUCE headers and settings that the library was compiled with.
function(mirvel_use_library target)
    target_link_libraries(${target} PRIVATE MIRVEL)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:MIRVEL,INCLUDE_DIRECTORIES>)
endfunction()
