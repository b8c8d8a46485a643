# Reads CHANGELOG.md, the one record of the releases, for what is made from it:
#   vm_read_changelog(<file>)  sets in the caller
#     VM_RELEASES          the versions, newest first
#     VM_RELEASE_<v>_DATE  its date, YYYY-MM-DD
#     VM_RELEASE_<v>_ITEMS its changes, a list (each item one line with no semicolon:
#                          CMake reads a semicolon as a list separator)
#   vm_rfc2822_date(<out> YYYY-MM-DD)  "Sun, 20 Dec 2026 00:00:00 +0000"
#   vm_date_epoch(<out> YYYY-MM-DD)    seconds since 1970 at 00:00 UTC that day
function(vm_read_changelog file)
  file(STRINGS ${file} lines ENCODING UTF-8)
  set(releases "")
  set(current "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
      set(current ${CMAKE_MATCH_1})
      list(APPEND releases ${current})
      set(VM_RELEASE_${current}_DATE ${CMAKE_MATCH_2} PARENT_SCOPE)
      set(items_${current} "")
    elseif(line MATCHES "^## ")
      message(FATAL_ERROR "${file}: a release heading must read \"## VERSION (YYYY-MM-DD)\": ${line}")
    elseif(current AND line MATCHES "^- (.+)$")
      list(APPEND items_${current} "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(NOT releases)
    message(FATAL_ERROR "${file} has no release")
  endif()
  foreach(v IN LISTS releases)
    if(NOT items_${v})
      message(FATAL_ERROR "${file}: release ${v} lists no change")
    endif()
    set(VM_RELEASE_${v}_ITEMS "${items_${v}}" PARENT_SCOPE)
  endforeach()
  set(VM_RELEASES ${releases} PARENT_SCOPE)
endfunction()

# Days from 1970-01-01 to the date (proleptic Gregorian; civil-from-days inverted).
function(_vm_days_from_civil out y m d)
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR era "${y} / 400")                                       # y >= 0 here
  math(EXPR yoe "${y} - ${era} * 400")                              # [0, 399]
  if(m GREATER 2)
    math(EXPR mp "${m} - 3")
  else()
    math(EXPR mp "${m} + 9")
  endif()                                                           # [0, 11], March first
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${d} - 1")                 # [0, 365]
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}") # [0, 146096]
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

function(_vm_split_date date)
  if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "not a date: ${date}")
  endif()
  set(y ${CMAKE_MATCH_1})
  set(m ${CMAKE_MATCH_2})
  set(d ${CMAKE_MATCH_3})
  string(REGEX REPLACE "^0" "" m "${m}")
  string(REGEX REPLACE "^0" "" d "${d}")
  set(_y ${y} PARENT_SCOPE)
  set(_m ${m} PARENT_SCOPE)
  set(_d ${d} PARENT_SCOPE)
endfunction()

function(vm_date_epoch out date)
  _vm_split_date(${date})
  _vm_days_from_civil(days ${_y} ${_m} ${_d})
  math(EXPR s "${days} * 86400")
  set(${out} ${s} PARENT_SCOPE)
endfunction()

function(vm_rfc2822_date out date)
  _vm_split_date(${date})
  _vm_days_from_civil(days ${_y} ${_m} ${_d})
  math(EXPR wd "(${days} + 4) % 7")  # 1970-01-01 was a Thursday
  list(GET _vm_weekdays ${wd} wname)
  math(EXPR mi "${_m} - 1")
  list(GET _vm_months ${mi} mname)
  if(_d LESS 10)
    set(_d "0${_d}")
  endif()
  set(${out} "${wname}, ${_d} ${mname} ${_y} 00:00:00 +0000" PARENT_SCOPE)
endfunction()
set(_vm_weekdays Sun Mon Tue Wed Thu Fri Sat)
set(_vm_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
