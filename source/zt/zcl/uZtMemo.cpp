/*
 * Replaces the memo's selection by rebuilding the whole text, and registers the class with its
 * style hook.
 */
#include "zt/zcl/uZtMemo.h"

#include <algorithm>

namespace zt {

using namespace vcl;

void TZtMemo::PasteText(StringView text) {
  if (DataLink()) DataLink()->Edit();
  const String whole = Text();
  // Clamping start first keeps substr in range and the subtraction below from wrapping. With
  // "abcdef", start 2 and length 3, pasting "XY" gives "abXYf" and puts the caret at 4.
  const size_t start = std::min(size_t(SelStart()), whole.size());
  const size_t length = std::min(size_t(SelLength()), whole.size() - start);
  SetText(whole.substr(0, start) + String(text) + whole.substr(start + length));
  SetSelStart(Integer(start + text.size()));
  SetSelLength(0);
}

void InitializeZtMemo() {
  TStyleManager::RegisterStyleHook(TZtMemo::StaticClass(),
                                   StyleHookClass<TZCLCustMemoStyleHook>(u"TZCLCustMemoStyleHook"));
  RegisterClass(TZtMemo::StaticClass());
}

void FinalizeZtMemo() {
  UnRegisterClass(TZtMemo::StaticClass());
  if (TStyleManager::StyleHookRegistrations(TZtMemo::StaticClass(),
                                            StyleHookClass<TZCLCustMemoStyleHook>(u"TZCLCustMemoStyleHook")) > 0)
    TStyleManager::UnRegisterStyleHook(TZtMemo::StaticClass(),
                                       StyleHookClass<TZCLCustMemoStyleHook>(u"TZCLCustMemoStyleHook"));
}

}  // namespace zt
