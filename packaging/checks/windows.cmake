# The release checks of the Windows program (label "release"): the executable's header,
# manifest, version and icon as a Windows user's shell reads them; --help and --version
# under Wine; the installer's logon entry and uninstall entry across two installations.
set(_checks ${CMAKE_SOURCE_DIR}/packaging/checks)
find_program(VM_OBJDUMP NAMES ${VM_MINGW_PREFIX}-objdump objdump)

add_test(NAME release.win32_program
  COMMAND bash ${_checks}/win32-program.sh $<TARGET_FILE:vellomira> ${CMAKE_SOURCE_DIR}/assets/icons/VellomiraProgram.ico)
set_tests_properties(release.win32_program PROPERTIES LABELS release TIMEOUT 30
  ENVIRONMENT "VM_OBJDUMP=${VM_OBJDUMP}")

add_test(NAME release.win32_command_line
  COMMAND env VM_WINEPREFIX=${VM_WINEPREFIX} bash ${_checks}/win32-command-line.sh
          ${CMAKE_SOURCE_DIR}/tools/wine/run.sh $<TARGET_FILE:vellomira>)
set_tests_properties(release.win32_command_line PROPERTIES LABELS release TIMEOUT 90 RUN_SERIAL TRUE)

if(TARGET vm_installer)
  add_test(NAME release.win32_reinstall
    COMMAND env VM_WINEPREFIX=${VM_WINEPREFIX} bash ${_checks}/win32-reinstall.sh
            ${CMAKE_SOURCE_DIR}/tools/wine/run.sh ${VM_INSTALLER} ${CMAKE_BINARY_DIR}/release/reinstall)
  set_tests_properties(release.win32_reinstall PROPERTIES LABELS release TIMEOUT 170 RUN_SERIAL TRUE)
endif()
