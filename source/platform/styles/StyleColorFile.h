// Colour tables (".qcl" files): named colours ("qcl_EditBackFocused") that
// the framework's controls ask for by name, read from a small text format:
//
//   // comment (to the end of the line)
//   [colors]                       starts the colour section (case ignored);
//                                  every later line belongs to it
//   qcl_Name = #RRGGBB             hexadecimal red, green, blue
//   qcl_Name = 255, 0, 0           red, green, blue as numbers (the first
//                                  weighs 1, the next 256, the third 65536)
//   qcl_Name = @qcl_Other          the colour already defined under that name
//   qcl_Name = systemcolor:clBtnFace    a system colour as the style paints it
//   qcl_Name = stylecolor:edit     a colour of the style (by its name)
//   1|qcl_Name = #112233           only while colour variant 1 is loaded
//
// Lines outside the section, lines without "=" at the second position or
// later and lines of another variant are skipped; a malformed number or
// "#" value gives black. Names are compared without regard to case; a name
// defined again replaces its colour. A file is read with the platform's text
// rules (a byte-order mark decides, else code page 1250); like a style
// file, it is at most 1 MiB.
#pragma once

#include <map>
#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/styles/StyleThemes.h"

namespace vcl {

using rtl::Exception;
// A colour file that cannot be read: missing, or larger than 1 MiB.
RTL_DECLARE_EXCEPTION(EQclFileError, Exception)
RTL_DECLARE_EXCEPTION(EQclFileNotFound, EQclFileError)
RTL_DECLARE_EXCEPTION(EQclFileTooLarge, EQclFileError)
RTL_DECLARE_EXCEPTION(EQclColorNotDefined, Exception)

// The style's side of a colour table: system colours and style colours as
// the active style paints them.
class TQclColorSource {
 public:
  virtual ~TQclColorSource() = default;
  virtual TColor SystemColor(TColor color);
  virtual TColor StyleColor(Integer styleColor);
};

// The style colour of a name of the colour files ("edit", "window", ...,
// compared after lower-casing); unknown names give 12 ("edit").
Integer QclStyleColorOrdinal(StringView name);

class TQclColorTable {
 public:
  TQclColorTable() = default;
  virtual ~TQclColorTable() = default;

  // Once a style is loaded completely a missing name is an error; before,
  // it reads as white.
  bool StyleLoaded = false;

  void Clear() { fColors.clear(); }
  Integer Count() const { return Integer(fColors.size()); }
  bool Find(StringView name, TColor& color) const;
  void SetColor(StringView name, TColor color);
  // The colour of a name; a missing one goes to MissingColor.
  TColor GetColor(StringView name);
  // The names in order (lower case).
  std::vector<String> Names() const;

  // Reads the definitions of the lines for colour variant `variant`.
  void LoadLines(const std::vector<String>& lines, Integer variant, TQclColorSource& source);
  // Reads a file (EQclFileNotFound "Nemôžem nahrať QCL súbor %s" when it
  // does not exist, EQclFileTooLarge "Nemôžem nahrať QCL súbor %s: súbor je
  // väčší ako 1 MiB" when it is larger than 1 MiB; nothing is read then).
  void LoadFromFile(const String& fileName, Integer variant, TQclColorSource& source);

 protected:
  // White while no style is loaded; afterwards EQclColorNotDefined.
  virtual TColor MissingColor(StringView name);

 private:
  std::map<String, TColor> fColors;  // by lower-case name
};

}  // namespace vcl
