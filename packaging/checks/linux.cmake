# The release checks of the Linux packages (label "release"), on the .debs as CPack makes
# them from this build: lintian, the desktop entries, the AppStream metainfo, the
# hardening of the packaged binary and its dependencies; the autostart entry's place; --help and --version
# with no display; and two builds from two directories giving the same bytes.
set(_checks ${CMAKE_SOURCE_DIR}/packaging/checks)
set(_out ${CMAKE_BINARY_DIR}/release)

add_test(NAME release.debs COMMAND bash ${_checks}/make-debs.sh ${CMAKE_BINARY_DIR} ${_out}/debs)
set_tests_properties(release.debs PROPERTIES LABELS release TIMEOUT 120 FIXTURES_SETUP vm_debs)

# vm_release_check(name): one check of check-debs.sh, skipped when its tool is missing.
function(vm_release_check name)
  add_test(NAME release.${name} COMMAND bash ${_checks}/check-debs.sh ${name} ${_out}/debs)
  set_tests_properties(release.${name} PROPERTIES
    LABELS release TIMEOUT 120 FIXTURES_REQUIRED vm_debs SKIP_RETURN_CODE 77
    ENVIRONMENT VM_BUILD_DIR=${CMAKE_BINARY_DIR})
endfunction()
vm_release_check(lintian)
vm_release_check(desktop_entries)
vm_release_check(appstream)
vm_release_check(hardening)
vm_release_check(depends)

add_test(NAME release.autostart COMMAND bash ${_checks}/autostart.sh ${CMAKE_BINARY_DIR} ${_out}/autostart)
set_tests_properties(release.autostart PROPERTIES LABELS release TIMEOUT 60)

add_test(NAME release.command_line COMMAND bash ${_checks}/command-line.sh $<TARGET_FILE:vellomira>)
set_tests_properties(release.command_line PROPERTIES LABELS release TIMEOUT 30)

# Builds the Linux program and packages, and the Windows program and packages when the
# cross compilers are here, twice, from two directories, and compares the bytes.
add_test(NAME release.reproducible COMMAND bash ${_checks}/reproducible.sh ${CMAKE_SOURCE_DIR} ${_out}/reproducible)
set_tests_properties(release.reproducible PROPERTIES LABELS release TIMEOUT 900 RUN_SERIAL TRUE)
