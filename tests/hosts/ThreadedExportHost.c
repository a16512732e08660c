/* A host of the module written in C, the way an ERP host calls it from a
 * worker thread: the main thread loads Plavex.hbd (so it is the module's
 * attaching thread) and then only waits; a second thread sets "RunVisual"
 * to "A" (interactive) and hands SendPaymentOrder an order that is not XML.
 * The module wants to show the failure in a message box, which no thread
 * of this host can show.
 *
 *   plavex_threaded_export_host MODULE OUT
 *
 * Prints one line, "result=<SendPaymentOrder's result> ms=<how long the call
 * took>", and writes the module's settings blob after the call into OUT.
 * A call that has not returned after 20 seconds ends the process with
 * status 3. It declares nothing of the module's own: the types come from
 * the module's header, compiled as C. */
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "Plavex.h"

struct TWork {
  PlavexSendPaymentOrderFn SendPaymentOrder;
  PlavexSetExtraPropertyFn SetExtraProperty;
  int32_t Result;
  long Ms;
};

static long NowMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

static void* Work(void* arg) {
  struct TWork* work = (struct TWork*)arg;
  static const char order[] = "this is no payment order";
  work->SetExtraProperty(u"RunVisual", u"A");
  const long start = NowMs();
  work->Result = work->SendPaymentOrder((const uint8_t*)order, (int32_t)(sizeof order - 1));
  work->Ms = NowMs() - start;
  return NULL;
}

static void Hung(int signal) {
  (void)signal;
  static const char text[] = "the call did not return\n";
  if (write(2, text, sizeof text - 1) < 0) _exit(3);
  _exit(3);
}

static void* Bind(void* module, const char* name) {
  void* f = dlsym(module, name);
  if (!f) {
    fprintf(stderr, "missing export %s\n", name);
    exit(2);
  }
  return f;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s MODULE OUT\n", argv[0]);
    return 2;
  }
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 2;
  }
  struct TWork work;
  memset(&work, 0, sizeof work);
  *(void**)&work.SendPaymentOrder = Bind(module, "SendPaymentOrder");
  *(void**)&work.SetExtraProperty = Bind(module, "SetExtraProperty");
  PlavexGetPropertiesSizeFn getSize;
  PlavexGetPropertiesDataFn getData;
  *(void**)&getSize = Bind(module, "GetPropertiesSize");
  *(void**)&getData = Bind(module, "GetPropertiesData");

  signal(SIGALRM, Hung);
  alarm(20);
  pthread_t thread;
  if (pthread_create(&thread, NULL, Work, &work) != 0) return 2;
  /* The attaching thread pumps no messages: it waits for the worker. */
  pthread_join(thread, NULL);
  alarm(0);

  const int32_t size = getSize();
  uint8_t* blob = (uint8_t*)malloc(size > 0 ? (size_t)size : 1);
  const int32_t got = size > 0 ? getData(blob, size) : 0;
  FILE* out = fopen(argv[2], "wb");
  if (!out || (got > 0 && fwrite(blob, 1, (size_t)got, out) != (size_t)got)) return 2;
  fclose(out);
  free(blob);
  printf("result=%d ms=%ld\n", work.Result, work.Ms);
  fflush(stdout);
  dlclose(module);
  return 0;
}
