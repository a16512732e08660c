# Compiles through ccache where it is installed (PLAVEX_CCACHE, on by
# default): a build folder made afresh, or a fresh clone built under the same
# path, takes what an earlier build of the same sources compiled.
#
# The cache is shared by every build of the machine, so the settings that
# decide a hit travel with each compile instead of living in a user's
# configuration:
#   - the precompiled headers are taken from the cache as well, which needs
#     the pch_defines and time_macros sloppiness (and clang must leave its
#     time stamp out of the header);
#   - a fresh clone's files are all new, which must not turn direct-mode
#     look-ups away (include_file_mtime, include_file_ctime);
#   - the build folder's own path is not part of the key (CCACHE_NOHASHDIR):
#     the line tables of a cached object name the folder it was first built
#     in, which no test and no stack trace reads.
# The unity batches include their sources by absolute path, so a clone
# elsewhere hits only when it is built under the same path: .ci/run builds
# through a fixed link to its clone for that reason.
option(PLAVEX_CCACHE "Compile through ccache where it is installed" ON)
if(PLAVEX_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(PLAVEX_CCACHE_PROGRAM ccache)
  if(PLAVEX_CCACHE_PROGRAM)
    set(launcher ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        CCACHE_NOHASHDIR=1 ${PLAVEX_CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  endif()
endif()
# Also under a launcher of the caller's own.
if(CMAKE_CXX_COMPILER_LAUNCHER AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()
