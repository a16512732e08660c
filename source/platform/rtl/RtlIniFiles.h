// The platform's INI files, read-only: `TCustomIniFile`, the reading
// interface, and `TMemIniFile`, which reads a whole file into memory once
// and answers every query from there.
//
// File form: sections in square brackets ("[Logs]"), lines "Name=Value"
// below them. Every line is trimmed of blanks and control characters first;
// empty lines, lines starting with ";" and lines before the first section
// are skipped; a line without "=" is no value. The name is the text before
// the first "=", the value the text after it, both trimmed; quotes are kept
// as they stand. When a section appears twice, the first block counts and
// the lines of the later blocks are ignored; a name that appears twice in a
// section keeps its first value.
//
// Section and value names are compared without regard to case (the
// platform's locale-aware upper case; plain ASCII names take a fast path).
// Names come back as the file spells them.
//
// Encoding: a UTF-8, UTF-16LE or UTF-16BE byte-order mark selects that
// encoding; a file without one is read in code page 1250.
//
// Only a regular file is read: a missing file, or a FIFO, a device or a
// folder of that name, reads as no file (opening never waits for a writer).
//
// Limits: nothing is ever written back; there is no escaping or line
// continuation. An object belongs to one thread at a time (it holds no
// state that changes after loading, so several threads may read it at once).
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace rtl {

class TStrings;

class TCustomIniFile : public TObject {
 public:
  explicit TCustomIniFile(String fileName) : fFileName(std::move(fileName)) {}

  const String& FileName() const { return fFileName; }

  // The value, or `def` when the section or the name is missing.
  virtual String ReadString(StringView section, StringView ident, StringView def) const = 0;
  // The value read as an integer: decimal with an optional sign, or
  // hexadecimal after "$" or "0x"; `def` when missing or not an integer
  // (also when it does not fit 32 bits).
  virtual Integer ReadInteger(StringView section, StringView ident, Integer def) const;
  // ReadInteger with 0/1 for `def`: 0 is False, any other integer True; a
  // value that is no integer gives `def`.
  virtual bool ReadBool(StringView section, StringView ident, bool def) const;
  // Clears `strings` and fills it with the value names of the section, in
  // file order (nothing for a missing section).
  virtual void ReadSection(StringView section, TStrings* strings) const = 0;
  // Clears `strings` and fills it with the section names, in file order.
  virtual void ReadSections(TStrings* strings) const = 0;
  // Clears `strings` and fills it with "Name=Value" lines of the section.
  virtual void ReadSectionValues(StringView section, TStrings* strings) const = 0;
  virtual bool SectionExists(StringView section) const = 0;
  virtual bool ValueExists(StringView section, StringView ident) const = 0;

 private:
  String fFileName;
};

class TMemIniFile : public TCustomIniFile {
 public:
  // Reads the file. A file that does not exist gives an empty object; one
  // that exists but cannot be read raises EFOpenError "Cannot open file
  // \"%s\". %s".
  explicit TMemIniFile(String fileName);
  ~TMemIniFile() override;

  // Replaces the content by the parsed `text` (the file is not read).
  void SetText(StringView text);
  // Replaces the content by `bytes` decoded as the file would be.
  void SetBytes(const TBytes& bytes);

  String ReadString(StringView section, StringView ident, StringView def) const override;
  void ReadSection(StringView section, TStrings* strings) const override;
  void ReadSections(TStrings* strings) const override;
  void ReadSectionValues(StringView section, TStrings* strings) const override;
  bool SectionExists(StringView section) const override;
  bool ValueExists(StringView section, StringView ident) const override;

  // The name compared without regard to case (the key the lookups use).
  static String FoldName(StringView name);

 private:
  struct TValue {
    String Name;
    String Value;
  };
  struct TSection {
    String Name;
    std::vector<TValue> Values;
    std::unordered_map<String, size_t> Index;  // folded name -> first value
  };

  const TSection* FindSection(StringView section) const;

  std::vector<TSection> fSections;
  std::unordered_map<String, size_t> fSectionIndex;  // folded name -> section
};

}  // namespace rtl
