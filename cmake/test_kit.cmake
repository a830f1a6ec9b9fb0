# What the test kit holds (tools/make-test-kit.py), listed in
# BUILD/test-kit-files.txt, one file a line, "TEST-TARGET PATH":
#   - each test executable itself (as "TEST-TARGET TEST-TARGET-FILE"),
#   - the files compiled into it by name (a definition NAME="PATH" whose path
#     lies in the build or the source folder: programs, fixtures, sticks),
#   - the programs and DLLs it depends on (add_dependencies),
# and the runner as "runner PATH". Which of the tests go into the kit, and
# which of their files, is tools/make-test-kit.py's decision.
function(velmora_test_kit_list)
    set(lines "runner $<TARGET_FILE:RunTests>\n")
    get_property(tests GLOBAL PROPERTY VELMORA_TEST_TARGETS)
    foreach(test ${tests})
        string(APPEND lines "${test} $<TARGET_FILE:${test}>\n")
        get_target_property(definitions ${test} COMPILE_DEFINITIONS)
        if(definitions)
            foreach(definition ${definitions})
                if(definition MATCHES "^[A-Za-z0-9_]+=\"(.+)\"$")
                    string(APPEND lines "${test} ${CMAKE_MATCH_1}\n")
                endif()
            endforeach()
        endif()
        get_target_property(depends ${test} MANUALLY_ADDED_DEPENDENCIES)
        if(depends)
            foreach(depend ${depends})
                get_target_property(type ${depend} TYPE)
                if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
                    string(APPEND lines "${test} $<TARGET_FILE:${depend}>\n")
                endif()
            endforeach()
        endif()
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test-kit-files.txt CONTENT "${lines}")
endfunction()
