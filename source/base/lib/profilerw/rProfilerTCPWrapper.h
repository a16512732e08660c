// The TCP area "TCP" ("TCP/IP"): remote procedure calls. Their method texts
// pack "class?method?command?data", the command being the RPC command code
// in decimal and the data the call's bytes in hexadecimal.
//
// Captions: the class text, when it is a packed GUID, by the name of its
// class descriptor or else of its persistence definition; the method as
// class.method.command name (CreateObject, DropObject, CallMethod,
// CastObject, Ping, Result, Check; Unknown for any other code). The detail
// form shows the data bytes as a hex dump: per row the offset, one cell per
// byte and the bytes as characters, each cell made from the bytes when it is
// drawn, so that a payload of any size is held once, as its bytes, and a
// paint or a scroll costs the lines shown. Data that are not hexadecimal throughout
// show the bytes of their leading pairs of digits (none: no dump). A method
// text the decoder cannot take apart (within the expression engine's
// limits, which its pattern keeps far from) shows as recorded and with no
// bytes, as one it does not match.
#pragma once

#include <memory>
#include <vector>

#include "base/lib/profilerw/rProfilerArea.h"
#include "base/lib/profilerw/uProfilerDataDecoder.h"
#include "zt/zvcl/uVclGrids.h"

namespace zt {

class TZtClassDescriptor;
class TZtPersistSQLClassDescriptor;
class TZCLPanel;
class TZtStringGrid;

namespace tcpwrapper {

// The TCP method decoder; the accessors describe the last Decode.
struct IZtMethodDecoder : virtual IZtProfilerDataDecoder {
  static constexpr TGUID IID = TGUID::Parse("{E80FF8BF-57CF-451B-918D-D1191A9FAA05}");
  // class + "." + method
  virtual String GetClassMethod() = 0;
  // -1 when it is no 32-bit number.
  virtual Integer GetCommand() = 0;
  virtual String GetCommandName() = 0;
  // The data bytes as hexadecimal text.
  virtual String GetData() = 0;
};

class TZtMethodDecoder : public TZtCustomDataDecoder, public virtual IZtMethodDecoder {
 public:
  ZT_INTERFACE_TABLE(TZtCustomDataDecoder, IZtMethodDecoder)
  // Class, method, command and data of the first line that holds
  // "?digits?" after another "?": the data are the rest of the line after
  // the last such command, the method what lies between it and the "?"
  // before it, the class all before that. Matched from line starts only,
  // the method holding no "?" and the repeats taking what they hold
  // (possessive), so that a text costs its length: a long run of "?" is
  // given up on at once instead of being tried at every pair of them.
  // The text is taken apart as the pattern takes it, without the engine:
  // the frame is found by one pass over its line's marks, so that a call
  // of any size (a payload of tens of megabytes) decodes in its length.
  static constexpr char16_t Pattern[] = u"(?m)^(\\N*)\\?([^?\\v]*+)\\?(\\d++)\\?(\\N*)";

  bool Decode(StringView aText) override;
  // The frame of `aText` as Decode finds it, without a copy: start and
  // length of the class, method, command and data in `aText`.
  static bool FindFrame(StringView aText, size_t aParts[4][2]);
  String GetClassMethod() override { return String(Part(0)) + u"." + String(Part(1)); }
  Integer GetCommand() override { return ZtDecoderCode(Part(2)); }
  String GetCommandName() override;
  String GetData() override { return String(Part(3)); }

 private:
  StringView Part(int aIndex) const;
  // The text of the last Decode and its parts: start and length of the
  // class, method, command and data (none after a text that did not decode).
  String fText;
  bool fFound = false;
  size_t fParts[4][2] = {};
};

// The name of an RPC command code ("Unknown" for any code without one).
String RPCCommandName(Integer aCommand);

}  // namespace tcpwrapper

// The cells of a hex dump: one row per `ColCount` - 2 bytes; cell 0 the
// offset "XXXXXXXX:", then a cell per byte (two upper-case digits; empty
// past the end), the last cell the row's bytes as characters ("." for 0).
using TZtHexDumpRows = std::vector<std::vector<String>>;

class TZtProfilerTCPAreaForm : public TZtProfilerAreaForm {
  VCL_CLASS(TZtProfilerTCPAreaForm, TZtProfilerAreaForm)
 public:
  // Columns of the designed grid.
  static constexpr Integer DataColumns = 26;

  explicit TZtProfilerTCPAreaForm(vcl::TComponent* aOwner = nullptr);
  ~TZtProfilerTCPAreaForm() override;

  TZCLPanel* pnBottom = nullptr;
  TZtStringGrid* grdData = nullptr;

  void InitFrameForm() override;
  vcl::TWinControl* GetFocusControl() override;

  // `aColCount` of at least 3 columns; HexDumpRow makes the row `aRow` of
  // it alone.
  static TZtHexDumpRows HexDump(const TBytes& aBytes, Integer aColCount);
  static void HexDumpRow(const TBytes& aBytes, size_t aRow, Integer aColCount, std::vector<String>& aCells);
  // The cell `aCol` of the row `aRow` of it alone.
  static String HexDumpCell(const TBytes& aBytes, size_t aRow, Integer aColCount, Integer aCol);
  // The bytes of the data text's leading pairs of hexadecimal digits, up to
  // the first pair that is none; a last odd digit is left out.
  static TBytes HexBytes(StringView aHex);

  // The text the dump's grid shows in a cell ("" outside the dump).
  String DumpCell(Integer aCol, Integer aRow) const;
  // The bytes the dump shows.
  const TBytes& DumpBytes() const { return fBytes; }

 protected:
  // The hex dump of the data part; a method text that does not decode, or
  // that the decoder gives up on, shows no bytes.
  void DoUpdateData(IZtMethodStatistics* aStatistics) override;

 private:
  void ShowHexData(StringView aHex);
  void DrawDumpCell(rtl::TObject* aSender, Integer aCol, Integer aRow, TRect aRect, TGridDrawState aState);

  TBytes fBytes;
};

class TZtProfilerAreaTCP : public TZtProfilerAreaFrame {
 public:
  TZtProfilerAreaTCP();
  ~TZtProfilerAreaTCP() override;

  String GetClassCaption(IZtProfilerMathodCallData* aCallData) override;
  String GetMethodCaption(IZtProfilerMathodCallData* aCallData) override;
  // 255,200,200.
  Integer GetColor() override { return ZtProfilerRGB(255, 200, 200); }

 protected:
  TZtProfilerAreaFormClass GetFormClass() override;

 private:
  std::unique_ptr<TZtClassDescriptor> fDesc;
  std::unique_ptr<TZtPersistSQLClassDescriptor> fPersistClassDesc;
  IPtr<tcpwrapper::IZtMethodDecoder> fMethodDecoder;
};

}  // namespace zt
