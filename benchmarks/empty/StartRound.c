/* Rounds of the start benchmark, in a process of its own that holds
   nothing but the C library: dlopen of the object named by the first
   argument, GetWhoIsWho, dlclose, as many times as the second argument says
   (default 1). Prints, for each round, the seconds taken and the processor
   seconds the process spent in them (user and system: what a busy machine
   does not stretch) on a line of their own, then the file names of the
   shared objects the first load added to the process, one a line. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double Clock(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}
static double Now(void) { return Clock(CLOCK_MONOTONIC); }
static double Cpu(void) { return Clock(CLOCK_PROCESS_CPUTIME_ID); }

/* The mapped objects' file names, one a line, into `out` (at most `size`). */
static void Mapped(char* out, size_t size) {
  FILE* maps = fopen("/proc/self/maps", "r");
  char line[4096];
  size_t used = 0;
  out[0] = '\0';
  if (!maps) return;
  while (fgets(line, sizeof line, maps)) {
    char* slash = strrchr(line, '/');
    if (!slash || (!strstr(slash, ".so") && !strstr(slash, ".hbd"))) continue;
    char* name = slash + 1;
    name[strcspn(name, "\n")] = '\0';
    if (strstr(out, name)) continue;
    const size_t n = strlen(name);
    if (used + n + 2 > size) break;
    memcpy(out + used, name, n);
    used += n;
    out[used++] = '\n';
    out[used] = '\0';
  }
  fclose(maps);
}

int main(int argc, char** argv) {
  static char before[65536], loaded[65536];
  if (argc != 2 && argc != 3) return 2;
  const int rounds = argc == 3 ? atoi(argv[2]) : 1;
  if (rounds < 1) return 2;
  Mapped(before, sizeof before);
  for (int round = 0; round < rounds; ++round) {
    const double c0 = Cpu();
    const double t0 = Now();
    void* h = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
      return 2;
    }
    int (*who)(void) = (int (*)(void))dlsym(h, "GetWhoIsWho");
    if (who) (void)who();
    const double t1 = Now(), c1 = Cpu();
    if (round == 0) Mapped(loaded, sizeof loaded);
    const double c2 = Cpu(), t2 = Now();
    dlclose(h);
    const double t3 = Now(), c3 = Cpu();
    printf("%.9f %.9f\n", (t1 - t0) + (t3 - t2), (c1 - c0) + (c3 - c2));
  }
  for (char* line = strtok(loaded, "\n"); line; line = strtok(NULL, "\n")) {
    char key[4200];
    snprintf(key, sizeof key, "%s\n", line);
    if (!strstr(before, key)) printf("%s\n", line);
  }
  return 0;
}
