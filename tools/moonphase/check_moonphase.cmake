# Runs moonphase for dates whose values are worked out by hand from the phase rules and
# compares its whole output; then checks that bad arguments fail with status 2.
# Usage: cmake -DMOONPHASE=<path> -P check_moonphase.cmake

function(expect_output date)
  list(JOIN ARGN "\n" expected)
  string(APPEND expected "\n")
  execute_process(COMMAND ${MOONPHASE} ${date} OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out STREQUAL expected)
    message(SEND_ERROR "moonphase ${date}: status ${status}\n--- got\n${out}${err}--- expected\n${expected}")
  endif()
endfunction()

function(expect_refused)
  execute_process(COMMAND ${MOONPHASE} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "usage: moonphase")
    message(SEND_ERROR "moonphase ${ARGN}: status ${status}, output '${out}', error '${err}'")
  endif()
endfunction()

# First quarter, rising: index 9, shown by picture 7.
expect_output(2000-01-13 "date 2000-01-13" "index 9" "picture 7" "new moon: 6" "first quarter: 13"
              "full moon: 21" "last quarter: 29")
# Two days in one text.
expect_output(1992-12-01 "date 1992-12-01" "index 9" "picture 7" "new moon: 24"
              "first quarter: 1, 31" "full moon: 9" "last quarter: 17")
# The leap day: last quarter, falling, index 25, picture 27.
expect_output(2008-02-29 "date 2008-02-29" "index 25" "picture 27" "new moon: 6"
              "first quarter: 13" "full moon: 21" "last quarter: 29")
# An empty text: the new moon of February 1995 falls on 1 March.
expect_output(1995-02-07 "date 1995-02-07" "index 9" "picture 7" "new moon: " "first quarter: 7"
              "full moon: 14" "last quarter: 22")

expect_refused(2023-02-29)
expect_refused(2000-13-01)
expect_refused(2000-1-1)
expect_refused(0000-01-01)
expect_refused(2000-01-01 extra)
expect_refused(tomorrow)
