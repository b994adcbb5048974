# One helper for every subsystem library and test binary, so that all share the
# same warnings and sanitizer options and a new subsystem is one call.

# GCC 12 takes a designated initializer that leaves members to their defaults for a
# missing initializer; the members that are left out are meant to keep their defaults.
set(TESSELO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
    -Wno-missing-field-initializers)

function(tesselo_apply_options target)
    target_compile_options(${target} PRIVATE ${TESSELO_WARNINGS})
    if(TESSELO_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
            -fno-sanitize-recover=undefined)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# tesselo_add_library(NAME SOURCES ... [DEPS ...] [QT ...])
#   NAME is the subsystem (corpus, parameters, ...); the target is tesselo_NAME.
function(tesselo_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;QT;SYSTEM_DEPS" ${ARGN})
    set(target tesselo_${name})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    foreach(dep IN LISTS ARG_DEPS)
        target_link_libraries(${target} PUBLIC tesselo_${dep})
    endforeach()
    foreach(q IN LISTS ARG_QT)
        target_link_libraries(${target} PUBLIC Qt6::${q})
    endforeach()
    if(ARG_SYSTEM_DEPS)
        target_link_libraries(${target} PUBLIC ${ARG_SYSTEM_DEPS})
    endif()
    tesselo_apply_options(${target})
endfunction()

# tesselo_add_test(NAME SOURCES ... DEPS ... [OWN_MAIN])
#   OWN_MAIN: the sources supply main() (for example to make a QApplication first).
#   One GoogleTest binary per subsystem, registered with CTest. The tests find the
#   source tree through TESSELO_SOURCE_DIR and the built ProgramFolder through
#   TESSELO_PROGRAM_FOLDER; Qt runs on its offscreen platform.
function(tesselo_add_test name)
    cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;DEPS;SYSTEM_DEPS" ${ARGN})
    set(target ${name}_tests)
    add_executable(${target} ${ARG_SOURCES})
    foreach(dep IN LISTS ARG_DEPS)
        target_link_libraries(${target} PRIVATE tesselo_${dep})
    endforeach()
    target_link_libraries(${target} PRIVATE tesselo_testing GTest::gtest GTest::gmock ${ARG_SYSTEM_DEPS})
    if(NOT ARG_OWN_MAIN)
        target_link_libraries(${target} PRIVATE GTest::gtest_main)
    endif()
    tesselo_apply_options(${target})
    add_dependencies(${target} tesselo_data)
    # The environment goes in through `cmake -E env`: gtest_discover_tests hands a list
    # given as the ENVIRONMENT property on as separate arguments, which sets only the first.
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env
        QT_QPA_PLATFORM=offscreen TESSELO_SOURCE_DIR=${PROJECT_SOURCE_DIR}
        TESSELO_PROGRAM_FOLDER=${TESSELO_PROGRAM_FOLDER} ASAN_OPTIONS=detect_leaks=0)
    gtest_discover_tests(${target}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
endfunction()
