# Release hardening for every build that is not a sanitizer build: the flags Debian's
# dpkg-buildflags gives with hardening=+all, so that a plain `cmake --preset native` and
# the packages are built alike. Sanitizer builds keep their own instrumentation.
#
# Output does not depend on where the tree is: source and build paths are mapped to
# fixed names in debug information, __FILE__ and assertions, and the Windows program's
# header carries no link time.
option(VM_HARDENING "Build with stack protector, FORTIFY_SOURCE, full RELRO and PIE" ON)

# Path-independent output, in every build: the source tree is "." and the build tree
# "build". GCC tries the last given mapping first, so the build tree (which may lie
# inside the source tree) comes second.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)

if(NOT VM_HARDENING OR VM_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

if(WIN32)
  # The PE program: relocatable for ASLR, its data not executable, and aware of terminal
  # services so that Windows does not run it in compatibility mode on a terminal server;
  # no time stamp in the header (the checksum then follows the bytes alone).
  add_link_options(-Wl,--dynamicbase -Wl,--nxcompat -Wl,--tsaware -Wl,--no-insert-timestamp)
  return()
endif()

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security -Wdate-time)
# What hardening-check also looks for: stack probes against a stack-clash jump over the
# guard page, and CET branch tracking where the target has it (x86).
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "VM_HAS${flag}" var)
  check_cxx_compiler_flag(${flag} ${var})
  if(${var})
    add_compile_options(${flag})
  endif()
endforeach()
# glibc's FORTIFY_SOURCE needs an optimised build; in -O0 it only warns, which -Werror
# turns into a failure. Undefined first: a compiler that predefines another level would
# otherwise warn of a redefinition.
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options(-Wl,-z,relro -Wl,-z,now)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
