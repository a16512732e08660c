# Warnings every target of the project is built with.
add_library(plavex_warnings INTERFACE)
target_compile_options(plavex_warnings INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wnon-virtual-dtor -Woverloaded-virtual
  -Wimplicit-fallthrough)
# In a unity build a source file is not the main file of its compilation,
# so GCC would warn about every class of a source file that holds a type of
# its anonymous namespace.
if(PLAVEX_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(plavex_warnings INTERFACE -Wno-subobject-linkage)
endif()
