# Cross build of the 32-bit Windows program with Debian's mingw-w64 i686 compilers. The
# -posix variants: GoogleTest needs std::thread and std::mutex, which the win32-thread
# runtime lacks. Tests and programs run under Wine in a 32-bit prefix of their own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VM_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${VM_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VM_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VM_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The prefix is shared by every build tree of this user: it takes a while to make and
# holds nothing of a build.
set(VM_WINEPREFIX "$ENV{HOME}/.cache/vellomira/wine32" CACHE PATH "32-bit Wine prefix of the tests")
set(CMAKE_CROSSCOMPILING_EMULATOR
    env VM_WINEPREFIX=${VM_WINEPREFIX} ${CMAKE_CURRENT_LIST_DIR}/../tools/wine/run.sh)
