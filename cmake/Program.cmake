# The program `vellomira`: main.cpp on the main window of the backend this build is for.
# The headless backend has no desktop, so it makes no program.
if(VM_BACKEND STREQUAL "qt" OR VM_BACKEND STREQUAL "win32")
  add_executable(vellomira main.cpp)
  target_link_libraries(vellomira PRIVATE vm_window_${VM_BACKEND} vm_version)
endif()
# The Windows program: its resources, and one static GUI executable (platform/win32).
if(VM_BACKEND STREQUAL "win32")
  vm_win32_program(vellomira)
endif()
# The Linux program's installation and Debian packages.
if(VM_BACKEND STREQUAL "qt")
  include(${CMAKE_SOURCE_DIR}/packaging/linux/CMakeLists.txt)
endif()
# The Windows program's zip and installer.
if(VM_BACKEND STREQUAL "win32")
  include(${CMAKE_SOURCE_DIR}/packaging/windows/CMakeLists.txt)
endif()
