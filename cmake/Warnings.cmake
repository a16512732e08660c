# Warnings every target of the project is built with.
add_library(plavex_warnings INTERFACE)
target_compile_options(plavex_warnings INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wnon-virtual-dtor -Woverloaded-virtual
  -Wimplicit-fallthrough)
