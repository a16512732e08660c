/* An empty shared object: what loading and unloading costs by itself, for
   the start benchmark to set the module against. It exports the one
   function the benchmark calls. */
int GetWhoIsWho(void) { return 0; }
