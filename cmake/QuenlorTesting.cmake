# Test registration shared by every test folder.
#
# quenlor_add_gtest(<target> LABELS <label>... [ENVIRONMENT <VAR=value>...] [RESOURCE_LOCK <name>...])
#
# Discovers the GoogleTest cases of <target> and gives every one of them the labels, a
# 120 s timeout, the environment (always the LeakSanitizer suppressions) and the locks.
# The properties go through a test include file: gtest_discover_tests(... PROPERTIES)
# keeps only the first element of a list.
include(GoogleTest)
find_package(GTest REQUIRED)

set(QUENLOR_LSAN_SUPP ${CMAKE_SOURCE_DIR}/tests/lsan.supp CACHE INTERNAL "")

function(quenlor_add_gtest target)
  cmake_parse_arguments(Q "" "" "LABELS;ENVIRONMENT;RESOURCE_LOCK" ${ARGN})
  if(NOT Q_LABELS)
    message(FATAL_ERROR "quenlor_add_gtest(${target}): every test needs its area label")
  endif()
  gtest_discover_tests(${target} TEST_LIST ${target}_TESTS DISCOVERY_TIMEOUT 60)

  set(env "LSAN_OPTIONS=suppressions=${QUENLOR_LSAN_SUPP}" ${Q_ENVIRONMENT})
  # Inside the quotes of the written file a ";" separates list elements again.
  set(props "LABELS \"${Q_LABELS}\" TIMEOUT 120 ENVIRONMENT \"${env}\"")
  if(Q_RESOURCE_LOCK)
    string(APPEND props " RESOURCE_LOCK \"${Q_RESOURCE_LOCK}\"")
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
