# Test programs that clang's ThreadSanitizer build leaves out: those linked
# with --wrap=malloc replace the allocation functions, operator new among
# them, and clang links the sanitizer's runtime, with an operator new of its
# own, into every program, so the two cannot be linked together. They are
# not built, and ctest lists each as <program>_NOT_BUILT (scripts/tsan.sh
# names them and leaves them out of its run). g++ links its runtime as a
# shared library, which a program's own operator new replaces: there they
# are built.
function(sigmetra_leave_out_replaced_allocation directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(options ${target} LINK_OPTIONS)
    if(options MATCHES "--wrap=malloc")
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    sigmetra_leave_out_replaced_allocation(${subdirectory})
  endforeach()
endfunction()

if(SIGMETRA_SANITIZE_THREAD AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  sigmetra_leave_out_replaced_allocation(${PROJECT_SOURCE_DIR}/tests)
endif()
