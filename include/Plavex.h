/* The interface of the home-banking driver module Plavex.hbd, for hosts
   that load it (dlopen) and call its thirteen functions (dlsym), written in
   C or C++. The types of the functions (PlavexGetDriverNameFn ...) follow
   the declarations, for the pointers dlsym hands out. An installation
   names this header's folder and the module's path through pkg-config:
     cc $(pkg-config --cflags plavex) host.c $(pkg-config --libs plavex)
     pkg-config --variable=module plavex      the module to dlopen

   Strings from the host are zero-terminated UTF-16; a null pointer counts as
   the empty string. Buffers are a pointer and a size in bytes; the module
   never allocates memory for the host and keeps no host pointer after a
   call. Calls from several threads of the host run one after the other
   (the module has one set of settings and one received statement). No
   function lets an exception or signal of the module's own making
   reach the host: a failure gives 0.

   What happened is left in two settings, which the host reads back with
   GetPropertiesSize and GetPropertiesData (a settings blob, as handed in):
   - "ErrorMessage_NV" (string): the messages of the last SendPaymentOrder
     or ReceiveBankStatement run without the extra property "RunVisual" =
     "A", CR LF between them: successes (each export file written, the other
     files of a statement archive), warnings (a statement that looks like
     UTF-8 read with an 8-bit code page) and failures. Each of the two calls
     empties it first and then adds its own messages; only a payment order
     that is not XML at all is reported after what is there already.
   - "Result_State" (string): set to "N" when a reported failure made a run
     fail; the module never sets anything else and never resets it, so once
     "N" it stays "N" until InitDriverProperties replaces the settings (and
     comes back with a blob read after the failure). A host that wants the
     state of one call hands in its settings without "Result_State" first.
   SendPaymentOrder writes all files of an order or none: a result of 1
   means that every file was published (the messages name them), a result
   of 0 that none of this call's files is left. */
#ifndef PLAVEX_H
#define PLAVEX_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h> /* char16_t */
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The driver's display name, UTF-16 without a terminating zero; the result
   counts the characters written (at most bufBytes / 2). */
int32_t GetDriverName(char16_t *buf, int32_t bufBytes);
/* The driver's GUID in memory order: 32-bit, 16-bit, 16-bit (little-endian),
   then 8 bytes. */
void GetDriverID(uint8_t guid[16]);
/* The bank's ordinal in the framework's bank table. */
int32_t GetBankInfo(void);
/* The supported data-structure version (1). */
int32_t GetSupportedStructureID(void);
/* Replaces the driver's settings by the settings blob. */
int32_t InitDriverProperties(const uint8_t *data, int32_t size);
/* Shows the settings dialog (interactive hosts only). */
int32_t EditProperties(void);
/* The size in bytes of the settings blob GetPropertiesData delivers now. */
int32_t GetPropertiesSize(void);
/* Copies the settings blob from its first byte, at most size bytes; the
   result is the number of bytes written. */
int32_t GetPropertiesData(uint8_t *buf, int32_t size);
/* Turns a payment order (XML bytes) into the bank's files; 1 when at least
   one file was written. An order without rows writes nothing and returns 0
   without a message; an amount or a date in it that cannot be read fails
   the whole order (nothing written, "Result_State" = "N"). */
int32_t SendPaymentOrder(const uint8_t *xml, int32_t size);
/* Reads a bank statement file into the received-data buffer; the result is
   the size in bytes of the statement XML (0 on failure, reported in
   "ErrorMessage_NV" with "Result_State" = "N"), which GetReceivedData then
   delivers. A failed call keeps the statement received before. */
int32_t ReceiveBankStatement(void);
/* Copies the received statement XML (UTF-16LE with a byte-order mark) from
   its first byte, at most size bytes; the result is the number of bytes
   written. A host that reads the document in pieces sets the extra
   property "ReceivedDataOffset" to the decimal byte offset of each piece
   first: the copy then starts there (0 bytes at or past the end). */
int32_t GetReceivedData(uint8_t *buf, int32_t size);
/* The driver's who-is-who answer. */
int32_t GetWhoIsWho(void);
/* Sets one run-time property (folder, file name, mode, ...) by name. */
int32_t SetExtraProperty(const char16_t *name, const char16_t *value);

/* The functions' types, for the pointers dlsym hands out:
     PlavexSendPaymentOrderFn send;
     *(void **)&send = dlsym(module, "SendPaymentOrder"); */
typedef int32_t (*PlavexGetDriverNameFn)(char16_t *buf, int32_t bufBytes);
typedef void (*PlavexGetDriverIDFn)(uint8_t guid[16]);
typedef int32_t (*PlavexGetBankInfoFn)(void);
typedef int32_t (*PlavexGetSupportedStructureIDFn)(void);
typedef int32_t (*PlavexInitDriverPropertiesFn)(const uint8_t *data, int32_t size);
typedef int32_t (*PlavexEditPropertiesFn)(void);
typedef int32_t (*PlavexGetPropertiesSizeFn)(void);
typedef int32_t (*PlavexGetPropertiesDataFn)(uint8_t *buf, int32_t size);
typedef int32_t (*PlavexSendPaymentOrderFn)(const uint8_t *xml, int32_t size);
typedef int32_t (*PlavexReceiveBankStatementFn)(void);
typedef int32_t (*PlavexGetReceivedDataFn)(uint8_t *buf, int32_t size);
typedef int32_t (*PlavexGetWhoIsWhoFn)(void);
typedef int32_t (*PlavexSetExtraPropertyFn)(const char16_t *name, const char16_t *value);

#ifdef __cplusplus
}
#endif

#endif
