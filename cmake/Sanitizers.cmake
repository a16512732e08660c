# PLAVEX_SANITIZE: OFF; ON for AddressSanitizer with UndefinedBehaviorSanitizer
# (`SANITIZE=1 scripts/test.sh` with gcc; with clang, the CI's build of the
# test programs and the fuzz targets, scripts/fuzz.sh); "thread" for
# ThreadSanitizer (the CI's build of the test programs whose tests run
# threads, scripts/tsan.sh).
if(PLAVEX_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
elseif(PLAVEX_SANITIZE)
  # Undefined behaviour traps where it happens instead of calling the
  # run-time's reporter: the reporter's records for every check, padded by
  # AddressSanitizer like any global, made each test program four times the
  # size (over sixteen gigabytes of disk for the build). The trap stops the
  # program with AddressSanitizer's stack trace at the faulty line (the tests
  # run with handle_sigill=1, scripts/test.sh); the trap cannot carry the
  # dynamic-type check of downcasts, which needs the reporter.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -fsanitize-undefined-trap-on-error)
  add_link_options(-fsanitize=address,undefined)
  # clang's check of calls through function pointers (gcc has none) matches
  # the callee's function type by the address of its type information: a
  # call into the module, which keeps that information to itself (its
  # version script exports the thirteen functions alone), would trap however
  # right its type is.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-fno-sanitize=function)
  endif()
endif()
