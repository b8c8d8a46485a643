# -DVM_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer;
# any report fails the test that triggered it.
option(VM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
