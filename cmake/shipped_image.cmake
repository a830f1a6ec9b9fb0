# What the images of the programs that ship on the stick carry beyond every
# build's (cmake/checks.cmake):
#
#   velmora_shipped_image(TARGET)
#
# The load configuration: the program links framework/load_config.cpp (by
# including framework/shipped_program.h), and cmake/load_config.py enters it
# in the image's directory, which this linker does not do.
#
# run-from-swap: Windows copies the program into the swap file when it starts
# it from a removable or network drive, so a stick pulled while the program
# runs does not end it at the next page it needs. The linker has no option for
# these two bits; cmake/run_from_swap.py sets them after linking.
#
# Each step leaves the image's checksum right.
function(velmora_shipped_image target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/load_config.py $<TARGET_FILE:${target}>
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/run_from_swap.py $<TARGET_FILE:${target}>
        VERBATIM)
endfunction()
