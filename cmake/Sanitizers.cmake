# PLAVEX_SANITIZE: OFF; ON for AddressSanitizer with UndefinedBehaviorSanitizer
# (the CI's second build); "thread" for ThreadSanitizer (the CI's build of the
# test programs whose tests run threads, scripts/tsan.sh).
if(PLAVEX_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
elseif(PLAVEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
