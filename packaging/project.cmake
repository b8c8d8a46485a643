# Who makes Vellomira and where it is found: the same in the Debian packages, the
# AppStream metainfo, the Windows resources and the installer's uninstall entry.
set(VM_DEVELOPER "The Vellomira developers")
set(VM_COPYRIGHT_YEAR 2026)
set(VM_MAINTAINER "${VM_DEVELOPER} <developers@vellomira.example>")
set(VM_HOMEPAGE "https://vellomira.example/")

# The time the packages and the Windows program carry: that of the last commit, so that
# two builds of one commit give the same bytes; outside a git checkout, the latest
# release's date in CHANGELOG.md.
if(NOT DEFINED VM_SOURCE_DATE_EPOCH)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(VM_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  else()
    find_package(Git QUIET)
    if(Git_FOUND)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE VM_SOURCE_DATE_EPOCH
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _git_result)
    endif()
    if(NOT VM_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
      include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
      vm_read_changelog(${CMAKE_SOURCE_DIR}/CHANGELOG.md)
      list(GET VM_RELEASES 0 _latest)
      vm_date_epoch(VM_SOURCE_DATE_EPOCH ${VM_RELEASE_${_latest}_DATE})
    endif()
  endif()
endif()
