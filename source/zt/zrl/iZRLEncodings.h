// The framework's encodings: the one 8-bit encoding all framework text
// passes through (`ZtAnsiEncoding`, code page 1250), and `ZRLEncoding`, which
// makes encodings by code page or name, converts between code pages, writes
// byte-order marks and cleans text for the 8-bit page.
//
// Code page 895 always comes from `TZtEncodingCP895`; every other page from
// the platform's encodings (1200 UTF-16LE, 1201 UTF-16BE, 65001 UTF-8, the
// 8-bit pages of WinCodePages). Conversions never fail on the data: a
// character a page cannot hold becomes "?".
#pragma once

#include <memory>

#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlException.h"

namespace rtl {
class TStream;
}

namespace zt {

RTL_DECLARE_EXCEPTION(EZRLEncoding, Exception)

inline constexpr char16_t SZRLEncodingCreateFailed[] =
    u"Nie je možné vytvoriť triedu pre kódovú stránku %d. [%s]";
inline constexpr char16_t SZRLEncodingNameCreateFailed[] =
    u"Nie je možné vytvoriť triedu pre kódovanie %s. [%s]";
inline constexpr char16_t SZRLPreambleNoStream[] =
    u"Nie je možné zapísať preamble do nevytvoreného streamu.";
inline constexpr char16_t SZRLPreamblePosition[] =
    u"Pre zápis preamble musí byť stream nastavený na pozíciu 0.";
inline constexpr char16_t SZRLNormalizeError[] = u"Chyba pri normalizácii reťazca, kód: %d";

// The framework's 8-bit code page (1250), set at unit initialisation.
extern Integer ZtAnsiCodePage;
// The shared encoding of `ZtAnsiCodePage`: made at unit initialisation,
// freed at finalisation (null outside that span). Never free it.
extern TEncoding* ZtAnsiEncoding;
// The platform's shared 7-bit ASCII encoding (code page 20127).
inline TEncoding* ZtAsciiEncoding() { return TEncoding::ASCII(); }

struct ZRLEncoding {
  ZRLEncoding() = delete;

  // A new encoding, owned by the caller: 895 gives `TZtEncodingCP895`, 0 the
  // ANSI page (1250), anything else the platform's encoding of that page.
  // Failure raises EZRLEncoding "Nie je možné vytvoriť triedu pre kódovú
  // stránku %d. [%s]" (code page, the platform's message).
  static std::unique_ptr<TEncoding> NewEncoding(Integer codePage);
  // By name: exactly "895   (Kamenicky)" gives code page 895, any other name
  // goes to the platform's name lookup ("windows-1250", "utf-8", ...).
  // Failure raises EZRLEncoding "Nie je možné vytvoriť triedu pre kódovanie
  // %s. [%s]" (the name, the platform's message).
  static std::unique_ptr<TEncoding> NewEncoding(StringView encodingName);

  // Bytes decoded with `source` and encoded with `destination`; no
  // byte-order mark is added or removed.
  static TBytes Convert(const TBytes& bytes, const TEncoding& source,
                        const TEncoding& destination);
  // The same with encodings made by `NewEncoding` (whose errors pass on).
  static TBytes Convert(const TBytes& bytes, Integer sourceCodePage, Integer destCodePage);
  // Text to bytes of a code page (1200 gives the UTF-16LE bytes). A code
  // page of -1 is a programming error (assertion).
  static TBytes Convert(StringView text, Integer destCodePage);
  static TBytes Convert(StringView text, const TEncoding& destination);

  // Writes the byte-order mark of the code page (EF BB BF for 65001, FF FE
  // for 1200, FE FF for 1201, nothing for the 8-bit pages) at position 0,
  // over whatever is there. A null stream or one not at position 0 raises
  // EZRLEncoding; an unknown code page NewEncoding's error.
  static void WritePreamble(TStream* stream, Integer codePage);

  // The machine's OEM code page as the registry records it; -1 when it is
  // not recorded, which is always so here: this system keeps no registry.
  static Integer ConsoleCodePage();

  // The text normalised to composed form (NFC) and passed through the
  // framework's 8-bit page: a character 1250 cannot hold becomes its base
  // letter when it is a letter with marks whose base 1250 holds ("ā" gives
  // "a"), else "?". A failed normalisation raises Exception "Chyba pri
  // normalizácii reťazca, kód: %d".
  static String CorrectToAnsiCharacters(StringView text);
  // Precomposed letters split into base and marks, the non-spacing marks
  // dropped: "Čučoriedka" gives "Cucoriedka"; "ł" and "ß" stay. Ill-formed
  // UTF-16 raises EOSError.
  static String RemoveDiacritics(StringView text);
};

// Unit initialisation / finalisation: ZtAnsiCodePage and ZtAnsiEncoding.
void InitializeZRLEncodings();
void FinalizeZRLEncodings();

}  // namespace zt
