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
 * the module's header, compiled as C.
 *
 *   plavex_threaded_export_host --many MODULE ORDER.xml FOLDER STATEMENT ROUNDS
 *
 * A host whose threads call at once: two threads export the order into
 * FOLDER, two import the statement and fetch the document, ROUNDS times
 * each, and all of them read the settings back and now and then hand in
 * empty settings. Prints "exports=<calls that returned 1> imports=<calls
 * that returned the first import's size and delivered it whole>".
 *
 *   plavex_threaded_export_host --term MODULE ORDER.xml FOLDER WHEN
 *
 * A host ended by SIGTERM while it exports: the main thread loads the
 * module and waits, a second thread exports the order into FOLDER again and
 * again (at most 300 times). WHEN "link:N" sends the SIGTERM to the process
 * right after the N-th file of an export is published there, "before:N"
 * right before it (the host's own link, rename and renameat2 stand in for
 * the system's, which the module then calls); "us:N" sends it from the
 * main thread N microseconds after the first export began. Whatever ends
 * the process is the signal's; a host that is still there after all the
 * exports ends with status 4. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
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

struct TMany {
  PlavexSendPaymentOrderFn SendPaymentOrder;
  PlavexSetExtraPropertyFn SetExtraProperty;
  PlavexReceiveBankStatementFn ReceiveBankStatement;
  PlavexGetReceivedDataFn GetReceivedData;
  PlavexGetPropertiesSizeFn GetPropertiesSize;
  PlavexGetPropertiesDataFn GetPropertiesData;
  PlavexInitDriverPropertiesFn InitDriverProperties;
  const uint8_t* Order;
  int32_t OrderSize;
  const char16_t* Folder;
  const char16_t* Statement;
  int Rounds;
  int32_t StatementSize; /* of the first import, made before the threads */
  const uint8_t* StatementData;
};

struct TManyThread {
  struct TMany* Many;
  int Exports; /* 1: exports, 0: imports */
  int Done;
};

/* UTF-16 of an ASCII path (at most 1023 characters). */
static char16_t* Utf16Of(const char* text) {
  const size_t n = strlen(text);
  char16_t* out = (char16_t*)calloc(n + 1, sizeof(char16_t));
  for (size_t i = 0; i < n && i < 1023; ++i) out[i] = (char16_t)(unsigned char)text[i];
  return out;
}

static void* ManyWork(void* arg) {
  struct TManyThread* t = (struct TManyThread*)arg;
  struct TMany* m = t->Many;
  uint8_t* data = (uint8_t*)malloc((size_t)m->StatementSize + 1);
  uint8_t blob[65536];
  for (int round = 0; round < m->Rounds; ++round) {
    if (t->Exports) {
      m->SetExtraProperty(u"ExportPath", m->Folder);
      if (m->SendPaymentOrder(m->Order, m->OrderSize) == 1) ++t->Done;
    } else {
      m->SetExtraProperty(u"ImportFile", m->Statement);
      const int32_t size = m->ReceiveBankStatement();
      if (size == m->StatementSize && m->GetReceivedData(data, size) == size &&
          memcmp(data, m->StatementData, (size_t)size) == 0)
        ++t->Done;
    }
    const int32_t size = m->GetPropertiesSize();
    if (size > 0 && size <= (int32_t)sizeof blob) m->GetPropertiesData(blob, size);
    if (round % 5 == 4) m->InitDriverProperties(NULL, 0);
  }
  free(data);
  return NULL;
}


static int Many(int argc, char** argv) {
  if (argc != 7) {
    fprintf(stderr, "usage: %s --many MODULE ORDER.xml FOLDER STATEMENT ROUNDS\n", argv[0]);
    return 2;
  }
  void* module = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 2;
  }
  struct TMany m;
  memset(&m, 0, sizeof m);
  *(void**)&m.SendPaymentOrder = Bind(module, "SendPaymentOrder");
  *(void**)&m.SetExtraProperty = Bind(module, "SetExtraProperty");
  *(void**)&m.ReceiveBankStatement = Bind(module, "ReceiveBankStatement");
  *(void**)&m.GetReceivedData = Bind(module, "GetReceivedData");
  *(void**)&m.GetPropertiesSize = Bind(module, "GetPropertiesSize");
  *(void**)&m.GetPropertiesData = Bind(module, "GetPropertiesData");
  *(void**)&m.InitDriverProperties = Bind(module, "InitDriverProperties");
  FILE* in = fopen(argv[3], "rb");
  if (!in) return 2;
  static uint8_t order[1 << 20];
  m.OrderSize = (int32_t)fread(order, 1, sizeof order, in);
  fclose(in);
  m.Order = order;
  m.Folder = Utf16Of(argv[4]);
  m.Statement = Utf16Of(argv[5]);
  m.Rounds = atoi(argv[6]);
  m.SetExtraProperty(u"ImportFile", m.Statement);
  m.StatementSize = m.ReceiveBankStatement();
  if (m.StatementSize <= 0) return 2;
  uint8_t* first = (uint8_t*)malloc((size_t)m.StatementSize);
  if (m.GetReceivedData(first, m.StatementSize) != m.StatementSize) return 2;
  m.StatementData = first;

  struct TManyThread threads[4];
  pthread_t ids[4];
  for (int i = 0; i < 4; ++i) {
    threads[i].Many = &m;
    threads[i].Exports = i % 2 == 0;
    threads[i].Done = 0;
    if (pthread_create(&ids[i], NULL, ManyWork, &threads[i]) != 0) return 2;
  }
  for (int i = 0; i < 4; ++i) pthread_join(ids[i], NULL);
  printf("exports=%d imports=%d\n", threads[0].Done + threads[2].Done, threads[1].Done + threads[3].Done);
  fflush(stdout);
  free(first);
  free((void*)m.Folder);
  free((void*)m.Statement);
  return 0;
}

/* --term: where the SIGTERM comes. */
static const char* gTermFolder = NULL;
static int gTermBefore = 0; /* before the N-th published file, else after it */
static int gTermAt = 0;
static int gPublished = 0;

/* A file published in FOLDER: a link or a rename to a name there that is
 * no hidden one. */
static int IsPublishing(const char* target) {
  if (gTermFolder == NULL || target == NULL) return 0;
  const size_t n = strlen(gTermFolder);
  if (strncmp(target, gTermFolder, n) != 0 || target[n] != '/') return 0;
  return target[n + 1] != '.' && strchr(target + n + 1, '/') == NULL;
}

static void BeforePublishing(const char* target) {
  if (IsPublishing(target) && gTermBefore && gPublished + 1 == gTermAt) kill(getpid(), SIGTERM);
}

static void AfterPublishing(const char* target, int result) {
  if (result != 0 || !IsPublishing(target)) return;
  if (++gPublished == gTermAt && !gTermBefore) kill(getpid(), SIGTERM);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  static int (*real)(int, const char*, int, const char*, int);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "linkat");
  BeforePublishing(to);
  const int r = real(fromDir, from, toDir, to, flags);
  AfterPublishing(to, r);
  return r;
}

int link(const char* from, const char* to) {
  static int (*real)(const char*, const char*);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "link");
  BeforePublishing(to);
  const int r = real(from, to);
  AfterPublishing(to, r);
  return r;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  static int (*real)(int, const char*, int, const char*, unsigned);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "renameat2");
  BeforePublishing(to);
  const int r = real(fromDir, from, toDir, to, flags);
  AfterPublishing(to, r);
  return r;
}

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "rename");
  BeforePublishing(to);
  const int r = real(from, to);
  AfterPublishing(to, r);
  return r;
}

struct TTerm {
  PlavexSendPaymentOrderFn SendPaymentOrder;
  const uint8_t* Order;
  int32_t OrderSize;
  volatile int Started;
};

static void* TermWork(void* arg) {
  struct TTerm* t = (struct TTerm*)arg;
  t->Started = 1;
  for (int round = 0; round < 300; ++round) t->SendPaymentOrder(t->Order, t->OrderSize);
  return NULL;
}

static int Term(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: %s --term MODULE ORDER.xml FOLDER link:N|before:N|us:N\n", argv[0]);
    return 2;
  }
  void* module = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 2;
  }
  struct TTerm t;
  memset(&t, 0, sizeof t);
  *(void**)&t.SendPaymentOrder = Bind(module, "SendPaymentOrder");
  PlavexSetExtraPropertyFn setExtra;
  *(void**)&setExtra = Bind(module, "SetExtraProperty");
  FILE* in = fopen(argv[3], "rb");
  if (!in) return 2;
  static uint8_t order[1 << 20];
  t.OrderSize = (int32_t)fread(order, 1, sizeof order, in);
  fclose(in);
  t.Order = order;
  char16_t* folder = Utf16Of(argv[4]);
  setExtra(u"RunVisual", u"N");
  setExtra(u"ExportPath", folder);
  long micros = -1;
  if (strncmp(argv[5], "link:", 5) == 0) {
    gTermAt = atoi(argv[5] + 5);
  } else if (strncmp(argv[5], "before:", 7) == 0) {
    gTermAt = atoi(argv[5] + 7);
    gTermBefore = 1;
  } else if (strncmp(argv[5], "us:", 3) == 0) {
    micros = atol(argv[5] + 3);
  } else {
    return 2;
  }
  gTermFolder = argv[4];
  pthread_t thread;
  if (pthread_create(&thread, NULL, TermWork, &t) != 0) return 2;
  if (micros >= 0) {
    while (!t.Started) sched_yield();
    const struct timespec pause = {micros / 1000000, (micros % 1000000) * 1000};
    nanosleep(&pause, NULL);
    kill(getpid(), SIGTERM);
  }
  /* The main thread takes what comes to the process while it waits. */
  pthread_join(thread, NULL);
  free(folder);
  return 4;
}

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--many") == 0) return Many(argc, argv);
  if (argc > 1 && strcmp(argv[1], "--term") == 0) return Term(argc, argv);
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
