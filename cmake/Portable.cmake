# The portable layers (tray/, window/) are compiled once per backend that this build
# has, because the Windows-named calls they make are the real API in the Win32 program
# and our own declarations everywhere else (the headless test backend included).
#
# vm_portable_library(vm_tray SOURCES a.cpp PORTABLE_DEPS vm_x DEPS vm_lunar)
# makes vm_tray_<backend> for each backend in VM_AVAILABLE_BACKENDS, linked to
# vm_platform_<backend>, vm_x_<backend> and the plain DEPS.
function(vm_portable_library name)
  cmake_parse_arguments(P "" "" "SOURCES;PORTABLE_DEPS;DEPS" ${ARGN})
  foreach(b IN LISTS VM_AVAILABLE_BACKENDS)
    add_library(${name}_${b} STATIC ${P_SOURCES})
    target_include_directories(${name}_${b} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    set(deps vm_platform_${b} ${P_DEPS})
    foreach(d IN LISTS P_PORTABLE_DEPS)
      list(APPEND deps ${d}_${b})
    endforeach()
    target_link_libraries(${name}_${b} PUBLIC ${deps})
  endforeach()
endfunction()
