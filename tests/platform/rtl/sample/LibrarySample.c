/* A shared library for the tests of libraries loaded on first use. */
int PlavexSampleAnswer(void) { return 42; }
int PlavexSampleTwice(int x) { return 2 * x; }
