/* A host of the module written in C against the installed interface: the
 * header found through pkg-config, the functions bound through its types,
 * the module loaded from the path pkg-config names. The tool's tests
 * compile it with the system's compiler at run time (it is no target of
 * the build).
 *
 *   installed_header_host MODULE ORDER.xml FOLDER
 *
 * Prints the driver's name, who-is-who answer and the result of exporting
 * the order into FOLDER, one "key=value" a line; exits with 0 when every
 * function was found and the export wrote its files. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <Plavex.h>

/* The UTF-16 text of an ASCII text (at most 511 characters). */
static const char16_t* Utf16(const char* text) {
  static char16_t buffer[4][512];
  static int next = 0;
  char16_t* out = buffer[next++ % 4];
  size_t i = 0;
  for (; text[i] != '\0' && i < 511; ++i) out[i] = (char16_t)(unsigned char)text[i];
  out[i] = 0;
  return out;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s MODULE ORDER.xml FOLDER\n", argv[0]);
    return 2;
  }
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (module == NULL) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 2;
  }
  /* POSIX's way from dlsym's object pointer to a function pointer. */
  PlavexGetDriverNameFn getDriverName;
  PlavexGetWhoIsWhoFn getWhoIsWho;
  PlavexInitDriverPropertiesFn initDriverProperties;
  PlavexSetExtraPropertyFn setExtraProperty;
  PlavexSendPaymentOrderFn sendPaymentOrder;
  *(void**)&getDriverName = dlsym(module, "GetDriverName");
  *(void**)&getWhoIsWho = dlsym(module, "GetWhoIsWho");
  *(void**)&initDriverProperties = dlsym(module, "InitDriverProperties");
  *(void**)&setExtraProperty = dlsym(module, "SetExtraProperty");
  *(void**)&sendPaymentOrder = dlsym(module, "SendPaymentOrder");
  if (!getDriverName || !getWhoIsWho || !initDriverProperties || !setExtraProperty || !sendPaymentOrder) {
    fprintf(stderr, "a function is missing\n");
    return 2;
  }

  char16_t name[16];
  const int32_t length = getDriverName(name, (int32_t)sizeof name);
  printf("name=");
  for (int32_t i = 0; i < length; ++i) putchar((char)name[i]);
  printf("\nwho-is-who=%d\n", getWhoIsWho());

  FILE* in = fopen(argv[2], "rb");
  if (in == NULL) return 2;
  static uint8_t order[1 << 20];
  const size_t size = fread(order, 1, sizeof order, in);
  fclose(in);
  initDriverProperties(NULL, 0);
  setExtraProperty(Utf16("RunVisual"), Utf16("N"));
  setExtraProperty(Utf16("ExportPath"), Utf16(argv[3]));
  const int32_t exported = sendPaymentOrder(order, (int32_t)size);
  printf("export=%d\n", exported);
  fflush(stdout);
  dlclose(module);
  return exported == 1 ? 0 : 1;
}
