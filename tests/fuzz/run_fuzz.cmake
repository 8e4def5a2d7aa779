# Runs one fuzz target for a fixed time; called by the tests quenlor_add_fuzz registers.
# -DFUZZER=<program> -DMAKER=<seed maker> -DWORK=<folder in the build tree> -DSECONDS=<n>
foreach(var FUZZER MAKER WORK SECONDS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_fuzz.cmake needs -D${var}=...")
  endif()
endforeach()

set(corpus ${WORK}/corpus)
set(seeds ${WORK}/seeds)
set(crashes ${WORK}/crashes)
set(log ${WORK}/last-run.log)
file(REMOVE_RECURSE ${seeds})
file(MAKE_DIRECTORY ${corpus} ${seeds} ${crashes})

execute_process(COMMAND ${MAKER} ${seeds} RESULT_VARIABLE made)
file(GLOB seed_files ${seeds}/*)
if(NOT made EQUAL 0 OR NOT seed_files)
  message(FATAL_ERROR "${MAKER} made no seeds (exit ${made})")
endif()

# The working corpus comes first: new inputs are written there and kept for the next run.
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=30 -print_final_stats=1
          -artifact_prefix=${crashes}/ ${corpus} ${seeds}
  RESULT_VARIABLE result
  OUTPUT_FILE ${log}
  ERROR_FILE ${log})
file(READ ${log} output)
if(NOT result EQUAL 0)
  message("${output}")
  message(FATAL_ERROR "${FUZZER} failed (exit ${result}); its input is in ${crashes}, the log in ${log}")
endif()
string(REGEX MATCHALL "stat::[a-z_]+: *[0-9]+" stats "${output}")
string(REPLACE ";" "\n" stats "${stats}")
message("${FUZZER}: ${SECONDS} s without a finding\n${stats}")
