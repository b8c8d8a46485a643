# Installs the autostart entry where a session reads it (XDG Autostart): for an
# installation into the user's home, ${XDG_CONFIG_HOME:-~/.config}/autostart; for any
# other prefix /etc/xdg/autostart, the first of the default $XDG_CONFIG_DIRS. A home
# installation's bin/ need not be on the session's PATH, so there the entry names the
# binary by its full path.
#   VM_AUTOSTART_TEMPLATE, VM_AUTOSTART_NAME, VM_AUTOSTART_BINDIR, VM_AUTOSTART_DOCS
set(_prefix "${CMAKE_INSTALL_PREFIX}")
set(_home "$ENV{HOME}")
cmake_path(NORMAL_PATH _prefix)
set(_in_home FALSE)
if(_home AND NOT _home STREQUAL "/")
  cmake_path(NORMAL_PATH _home)
  cmake_path(IS_PREFIX _home "${_prefix}" _in_home)
endif()

# TryExec names the installed binary: an entry left behind after the program was removed
# (a package's conffile stays until it is purged) then starts nothing.
set(_try "${_prefix}/${VM_AUTOSTART_BINDIR}/vellomira")
string(REPLACE "\\" "\\\\" _try "${_try}")
if(_in_home)
  if(DEFINED ENV{XDG_CONFIG_HOME} AND NOT "$ENV{XDG_CONFIG_HOME}" STREQUAL "")
    set(_dir "$ENV{XDG_CONFIG_HOME}/autostart")
  else()
    set(_dir "${_home}/.config/autostart")
  endif()
  set(_exe "${_prefix}/${VM_AUTOSTART_BINDIR}/vellomira")
  # Exec quoting of the desktop entry format: the reserved characters escaped inside
  # double quotes, and then the backslashes of the string escaped once more.
  string(REPLACE "\\" "\\\\\\\\" _exe "${_exe}")
  string(REGEX REPLACE "([\"`$])" "\\\\\\\\\\1" _exe "${_exe}")
  set(VM_AUTOSTART_EXEC "\"${_exe}\"")
else()
  set(_dir /etc/xdg/autostart)
  set(VM_AUTOSTART_EXEC vellomira)
endif()

set(_dest "$ENV{DESTDIR}${_dir}/${VM_AUTOSTART_NAME}")
message(STATUS "Installing: ${_dest}")
file(READ "${VM_AUTOSTART_TEMPLATE}" _entry)
# The template starts the program from PATH, as a system installation does.
string(REPLACE "\nExec=vellomira\n" "\nExec=${VM_AUTOSTART_EXEC}\n" _entry "${_entry}")
string(REPLACE "\nTryExec=vellomira\n" "\nTryExec=${_try}\n" _entry "${_entry}")
file(WRITE "${_dest}" "${_entry}")
file(CHMOD "${_dest}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_dest}")

# A package of its own (the system prefix) carries its licence and changelog.
if(NOT _in_home)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/doc/vellomira-autostart" TYPE FILE
       FILES ${VM_AUTOSTART_DOCS})
endif()
