// The persistence area.
#include "base/lib/profilerw/rProfilerPSAWrapper.h"

#include <vector>

#include "base/lib/Core/uRepObj.h"
#include "base/lib/paspar/uZtSynEdit.h"
#include "base/lib/paspar/uZtSynSQLSyn.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zcl/uZtCheckBox.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"

namespace zt {

namespace {

// The action's SQL text, by its kind.
String PsaActionSQL(TZtPersistSQLClassDescriptor& aDesc, psawrapper::IZtMethodDecoder& aDecoder) {
  // The decoder must have decoded the method and the descriptor must have opened the class before
  // this, since both answer for their last text.
  const Integer code = aDecoder.GetActionCode();
  return aDecoder.GetIsObjectAction() ? aDesc.GetCmdObjectAction(code) : aDesc.GetCmdClassAction(code);
}

// Splits at every record separator; a piece that begins with a double quote
// is a quoted string (a doubled quote stands for one). Only the first
// `aMax` pieces are kept; `aMore` counts the others.
std::vector<String> PsaSplitParams(StringView aText, size_t aMax, size_t& aMore) {
  std::vector<String> pieces;
  aMore = 0;
  size_t i = 0;
  // Each pass reads one piece, so even an empty text gives one. With | for the separator,
  // a=1|"b=x|y"| gives a=1, then b=x|y, then an empty piece: a separator inside quotes does not
  // split.
  for (;;) {
    // Pieces past the limit are still scanned, quotes included, so that the count stays exact, but
    // none of their text is copied.
    const bool keep = pieces.size() < aMax;
    String piece;
    if (i < aText.size() && aText[i] == u'"') {
      ++i;
      while (i < aText.size()) {
        if (aText[i] == u'"') {
          if (i + 1 < aText.size() && aText[i + 1] == u'"') {
            if (keep) piece += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (keep) piece += aText[i];
        ++i;
      }
      // Whatever stands between the closing quote and the separator belongs
      // to the piece as well.
    }
    // An unquoted piece is read entirely here; after a quoted one this takes only the rest up to
    // the separator, where quotes have no special meaning.
    const size_t from = i;
    while (i < aText.size() && aText[i] != char16_t(30)) ++i;
    if (keep) {
      piece.append(aText.substr(from, i - from));
      pieces.push_back(std::move(piece));
    } else {
      ++aMore;
    }
    if (i >= aText.size()) break;
    ++i;  // the separator; one at the very end leaves a last, empty piece
  }
  return pieces;
}

}  // namespace

// ---------------------------------------------------------------------------
// TZtProfilerAreaPSA

TZtProfilerAreaPSA::TZtProfilerAreaPSA()
    : TZtProfilerAreaFrame(u"PA", u"PersistAction"),
      fDesc(NewObject<TZtPersistSQLClassDescriptor>(ZtTopContext().get())),
      fMethodDecoder(NewObject<psawrapper::TZtMethodDecoder>()) {}

// The destructor stands here because the unique_ptr needs the complete descriptor type, which the
// header only forward-declares.
TZtProfilerAreaPSA::~TZtProfilerAreaPSA() = default;

TZtProfilerAreaFormClass TZtProfilerAreaPSA::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerPSAAreaForm>();
}

String TZtProfilerAreaPSA::GetClassCaption(IZtProfilerMathodCallData* aCallData) {
  ZT_ASSERT(aCallData);
  const String text = aCallData->GetClass();
  if (ZtProfilerOpenClass(*fDesc, text)) return fDesc->Name;
  return text;
}

String TZtProfilerAreaPSA::GetMethodCaption(IZtProfilerMathodCallData* aCallData) {
  ZT_ASSERT(aCallData);
  const String method = aCallData->GetMethod();
  String caption;
  // Decode comes before the getters, which describe its last text. For Save?O12, an object action
  // 12 named Store gives Store(Save); a class that cannot be opened gives Save.
  if (fMethodDecoder->Decode(method)) {
    if (ZtProfilerOpenClass(*fDesc, aCallData->GetClass())) {
      const Integer code = fMethodDecoder->GetActionCode();
      caption = fMethodDecoder->GetIsObjectAction() ? fDesc->GetCmdObjectActionName(code)
                                                    : fDesc->GetCmdClassActionName(code);
    }
    if (!caption.empty())
      caption += u"(" + fMethodDecoder->GetMethodName() + u")";
    else
      caption = fMethodDecoder->GetMethodName();
  }
  // Also catches a text that decodes to an empty name, such as ?O12 without an action name.
  if (caption.empty()) caption = method;
  return caption;
}

// ---------------------------------------------------------------------------
// TZtProfilerPSAAreaForm

TZtProfilerPSAAreaForm::TZtProfilerPSAAreaForm(vcl::TComponent* aOwner) : TZtProfilerAreaForm(aOwner) {
  lblDescription->SetVisible(false);
  pnBottom = NewClientPanel(u"pnBottom", pnFrame);
  // The form owns the check box and the highlighter, so it frees them; the raw pointers are only
  // references.
  cbxWordWrap = new TZtCheckBox(this);
  cbxWordWrap->SetName(u"cbxWordWrap");
  cbxWordWrap->SetCaption(u"Zalamovanie riadkov");
  cbxWordWrap->SetParent(pnBottom);
  cbxWordWrap->SetAlign(vcl::alBottom);
  cbxWordWrap->OnClick = rtl::MethodOf<&TZtProfilerPSAAreaForm::WordWrapClick>(this);
  synSQL = new TZtSynSQLSyn(this);
  synSQL->SetName(u"synSQL");
  synText = NewTextView(pnBottom, 10);
  synText->SetHighlighter(synSQL);
}

TZtProfilerPSAAreaForm::~TZtProfilerPSAAreaForm() = default;

// Creates the form's own descriptor and decoder, apart from those of the area helper. A second
// call replaces both.
void TZtProfilerPSAAreaForm::InitFrameForm() {
  fDesc.reset(NewObject<TZtPersistSQLClassDescriptor>(ZtTopContext().get()));
  fMethodDecoder = NewObject<psawrapper::TZtMethodDecoder>();
}

vcl::TWinControl* TZtProfilerPSAAreaForm::GetFocusControl() { return synText; }

void TZtProfilerPSAAreaForm::WordWrapClick(rtl::TObject*) {
  const bool wrap = cbxWordWrap->Checked();
  synText->SetWordWrap(wrap);
  synText->SetScrollBars(wrap ? vcl::TScrollStyle::ssVertical : vcl::TScrollStyle::ssBoth);
}

String TZtProfilerPSAAreaForm::FormatParams(StringView aParams) {
  static const String kRule = u"\r\n" + String(80, u'-') + u"\r\n";
  size_t more = 0;
  const std::vector<String> pieces = PsaSplitParams(aParams, MaxShownParams, more);
  String text;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const String& piece = pieces[i];
    // Only the first equals sign splits, so x=a=b shows the name x and the value a=b.
    const size_t eq = piece.find(u'=');
    const String name = eq == String::npos ? String() : piece.substr(0, eq);
    const String value = eq == String::npos ? String() : piece.substr(eq + 1);
    text += name + u":\r\n" + value;
    // The rule goes between pieces only; the closing line below brings its own.
    if (i + 1 < pieces.size()) text += kRule;
  }
  // With 10003 pieces the first 10000 are shown and this line reports 3.
  if (more > 0) text += kRule + Format(SZtPsaParamsNotShown, {IntToStr(Int64(more))});
  return text;
}

void TZtProfilerPSAAreaForm::DoUpdateData(IZtMethodStatistics* aStatistics) {
  // The decoder doubles as the mark that the form is set up, so the first update does it when
  // nobody has called InitFrameForm.
  if (!fMethodDecoder) InitFrameForm();
  String text;
  IPtr<IZtProfilerMathodCallData> data = aStatistics->GetHashedData();
  if (fMethodDecoder->Decode(data->GetMethod())) {
    // When the class does not open, the text stays empty and the parameters below are still shown.
    if (ZtProfilerOpenClass(*fDesc, data->GetClass())) text = PsaActionSQL(*fDesc, *fMethodDecoder);
    const String params = fMethodDecoder->GetParams();
    // Without this test, empty parameters would still add a line with a lone colon, as the split
    // returns one empty piece.
    if (!params.empty()) {
      // The comparison ignores case and surrounding blanks.
      if (AnsiSameText(Trim(text), u"{SQL}")) text.clear();
      if (!text.empty()) text += u"\r\n";
      text += FormatParams(params);
    }
  }
  // A method text that does not decode arrives here empty and clears the view, so the detail of an
  // earlier call does not linger.
  fText = text;
  synText->SetText(text);
}

}  // namespace zt
