# Test registration shared by every test folder.
#
# One call per test program:
#
#   quenlor_add_test(<target>
#     SOURCES <file>...             the program's sources
#     LABELS <label>...             its area (board, render, ...); at least one
#     [LIBRARIES <lib>...]          linked besides the engine-only test support, gtest and gmock
#     [DEFINITIONS <def>...]        private compile definitions
#     [ENVIRONMENT <VAR=value>...]  for every case (the LeakSanitizer suppressions always)
#     [RESOURCE_LOCK <name>...]     cases holding the same lock never run side by side
#     [GL]                          needs a real GL context: built only with QUENLOR_GL; links SDL2
#                                   and OpenGL, adds the gl label, the offscreen video driver and
#                                   one slot of the gl resource (tests/gl-slots.json)
#     [XVFB]                        as GL, but each case runs on an X server of its own with no
#                                   window manager (tests/support/xvfb_run.sh), SDL's x11 driver
#     [LONG]                        a long run: built only with QUENLOR_LONG_TESTS, label long
#     [COST <n>]                    relative run time: ctest starts costly cases first, so a
#                                   fresh tree (no timing history) does not end on them
#     [TIMEOUT <s>])                each case's time limit in seconds, 120 unless given
#
# Every discovered GoogleTest case gets the labels, the timeout, the environment and the
# locks. Example:
#
#   quenlor_add_test(test_board_scripted_long SOURCES scripted_play_test.cpp LABELS board LONG
#                    LIBRARIES quenlor_board_support DEFINITIONS QUENLOR_PLAY_FIRST_SEED=5)
#
# quenlor_test_executable and quenlor_add_gtest below are the two halves of it, kept for the
# folders that still call them.
#
# The properties go through a test include file: gtest_discover_tests(... PROPERTIES)
# keeps only the first element of a list.
include(GoogleTest)
find_package(GTest REQUIRED)

set(QUENLOR_LSAN_SUPP ${CMAKE_SOURCE_DIR}/tests/lsan.supp CACHE INTERNAL "")
# intercept_tls_get_addr=0: GCC 12's runtime takes a dynamic TLS block that malloc happened to place
# 16 bytes into a page for an old glibc's mmapped block, reads a "header" in front of it and hands
# the leak check a garbage range; its tracer then dies at exit ("Tracer caught signal 11"). Mesa's
# TLS meets it depending on heap layout (even on the length of argv). The blocks are still scanned
# as heap reached from each thread's static TLS.
set(QUENLOR_LSAN_OPTIONS "suppressions=${QUENLOR_LSAN_SUPP}:intercept_tls_get_addr=0" CACHE INTERNAL "")

function(quenlor_add_gtest target)
  cmake_parse_arguments(Q "" "COST;TIMEOUT;RESOURCE_GROUPS" "LABELS;ENVIRONMENT;RESOURCE_LOCK" ${ARGN})
  if(NOT Q_LABELS)
    message(FATAL_ERROR "quenlor_add_gtest(${target}): every test needs its area label")
  endif()
  gtest_discover_tests(${target} TEST_LIST ${target}_TESTS DISCOVERY_TIMEOUT 60)

  # XDG_CONFIG_HOME empty: a test's own HOME decides where the desktop's folder list is looked
  # for, never the list of whoever runs the tests.
  set(env "LSAN_OPTIONS=${QUENLOR_LSAN_OPTIONS}" "XDG_CONFIG_HOME=" ${Q_ENVIRONMENT})
  if(NOT Q_TIMEOUT)
    set(Q_TIMEOUT 120)
  endif()
  # Inside the quotes of the written file a ";" separates list elements again.
  set(props "LABELS \"${Q_LABELS}\" TIMEOUT ${Q_TIMEOUT} ENVIRONMENT \"${env}\"")
  if(Q_RESOURCE_LOCK)
    string(APPEND props " RESOURCE_LOCK \"${Q_RESOURCE_LOCK}\"")
  endif()
  if(Q_RESOURCE_GROUPS)
    string(APPEND props " RESOURCE_GROUPS \"${Q_RESOURCE_GROUPS}\"")
  endif()
  if(Q_COST)
    string(APPEND props " COST ${Q_COST}")
  endif()

  set(inc ${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake)
  file(WRITE ${inc}
    "if(${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES ${props})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${inc})
endfunction()

# quenlor_test_executable(<target> <sources>...): a GoogleTest program linked with the
# engine and the shared test support.
function(quenlor_test_executable target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE quenlor_test_support GTest::gtest GTest::gmock)
endfunction()

function(quenlor_add_test target)
  cmake_parse_arguments(Q "GL;XVFB;LONG" "COST;TIMEOUT" "SOURCES;LABELS;LIBRARIES;DEFINITIONS;ENVIRONMENT;RESOURCE_LOCK" ${ARGN})
  if(Q_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quenlor_add_test(${target}): unknown arguments ${Q_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT Q_SOURCES)
    message(FATAL_ERROR "quenlor_add_test(${target}): no SOURCES")
  endif()
  if((Q_GL OR Q_XVFB) AND NOT QUENLOR_GL)
    return()
  endif()
  if(Q_LONG AND NOT QUENLOR_LONG_TESTS)
    return()
  endif()

  set(labels ${Q_LABELS})
  set(env ${Q_ENVIRONMENT})
  set(locks ${Q_RESOURCE_LOCK})
  set(groups)
  quenlor_test_executable(${target} ${Q_SOURCES})
  if(Q_LIBRARIES)
    target_link_libraries(${target} PRIVATE ${Q_LIBRARIES})
  endif()
  if(Q_DEFINITIONS)
    target_compile_definitions(${target} PRIVATE ${Q_DEFINITIONS})
  endif()
  if(Q_GL OR Q_XVFB)
    target_link_libraries(${target} PRIVATE SDL2::SDL2 OpenGL::GL)
    target_compile_definitions(${target} PRIVATE GL_GLEXT_PROTOTYPES)
    list(APPEND labels gl)
    # One GL slot each: ./test's resource file (tests/gl-slots.json) lets two run side by side,
    # so the software rasteriser's threads do not crowd the machine.
    set(groups gl:1)
  endif()
  if(Q_GL)
    list(APPEND env SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2)
  elseif(Q_XVFB)
    list(APPEND env SDL_VIDEODRIVER=x11 LP_NUM_THREADS=2)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/support/xvfb_run.sh)
  endif()
  if(Q_LONG)
    list(APPEND labels long)
  endif()
  set(extra)
  if(env)
    list(APPEND extra ENVIRONMENT ${env})
  endif()
  if(locks)
    list(APPEND extra RESOURCE_LOCK ${locks})
  endif()
  if(groups)
    list(APPEND extra RESOURCE_GROUPS ${groups})
  endif()
  if(Q_COST)
    list(APPEND extra COST ${Q_COST})
  endif()
  if(Q_TIMEOUT)
    list(APPEND extra TIMEOUT ${Q_TIMEOUT})
  endif()
  quenlor_add_gtest(${target} LABELS ${labels} ${extra})
endfunction()
