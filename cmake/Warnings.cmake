# Our warning set, on our own targets only: third-party sources built here (googletest in
# the cross builds) keep their own. vm_apply_warnings(), called once the whole tree is
# read, gives it to every compiled target defined under the source tree, so that a new
# target has it without asking.
function(_vm_apply_warnings dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_compile_options(${t} PRIVATE -Wall -Wextra -Wpedantic -Wshadow $<$<BOOL:${VM_WERROR}>:-Werror>)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${d}" NORMALIZE ours)
    if(ours)
      _vm_apply_warnings(${d})
    endif()
  endforeach()
endfunction()
function(vm_apply_warnings)
  _vm_apply_warnings(${CMAKE_SOURCE_DIR})
endfunction()
