// Terminating signals around work that must end as a whole, in a process of
// several threads: the signal reaches a thread that holds nothing while
// another one takes holds and registers paths in a loop. Each case runs in
// a forked child that the test ends by SIGTERM at a moment of its own.
#include "platform/rtl/RtlSignals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

namespace {

// A child whose second thread, which blocks SIGTERM (so that the process's
// signal reaches the first, which holds nothing), loops: under a hold it
// makes `path` and registers it; then it removes the file and forgets it.
// The file thus never stands unregistered outside a hold.
[[noreturn]] void LoopHoldingAndRegistering(const std::string& path, int ready) {
  std::thread worker([&] {
    sigset_t term;
    ::sigemptyset(&term);
    ::sigaddset(&term, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &term, nullptr);
    rtl::TRemovedOnSignal removed;
    for (bool first = true;; first = false) {
      {
        const rtl::TTerminatingSignalsHeld held(true);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) std::_Exit(3);
        ::close(fd);
        removed.Set(path);
      }
      if (first && ::write(ready, "x", 1) != 1) std::_Exit(4);
      ::unlink(path.c_str());
      removed.Clear();
    }
  });
  for (;;) ::pause();
}

}  // namespace

// Ending the process while the other thread begins a hold or registers its
// path right after the handler looked leaves no file behind: the path the
// hold would make is never made, or the walk that ends the process, or the
// registering thread itself, removes it. A signal that comes as a hold ends
// still ends the process.
TEST(RtlSignals, AProcessEndedBetweenHoldsOnAnotherThreadLeavesNoRegisteredFile) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer delivers a signal at a moment of its own";
#endif
  char tmpl[] = "/tmp/plavex-signals.XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string path = dir + "/journal";
  std::mt19937 random(20240301);
  int left = 0, lost = 0, rounds = 0;
  for (; rounds < 300; ++rounds) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe[0]);
      LoopHoldingAndRegistering(path, pipe[1]);
    }
    ::close(pipe[1]);
    char c = 0;
    ASSERT_EQ(::read(pipe[0], &c, 1), 1) << "the child did not start its loop";
    ::close(pipe[0]);
    ::usleep(random() % 2000);
    ::kill(child, SIGTERM);
    // A signal that a handler noted for a hold as the hold ended is not lost.
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; (ended = ::waitpid(child, &status, WNOHANG)) == 0 && waited < 10000; ++waited) ::usleep(1000);
    if (ended == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ++lost;
      continue;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "child status " << status;
    if (std::filesystem::exists(path)) {
      ++left;
      std::filesystem::remove(path);
    }
  }
  std::filesystem::remove_all(dir);
  EXPECT_EQ(left, 0) << "of " << rounds << " rounds";
  EXPECT_EQ(lost, 0) << "of " << rounds << " rounds the child went on for 10 s after SIGTERM";
}
