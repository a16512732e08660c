/*
 * Writes an item in its quoted form and splits a whole text back into items; the list function
 * calls the next-item function until the view it shortens is empty.
 */
#include "base/lib/Core/uRollMultiChoice.h"

#include "platform/rtl/RtlUnicode.h"

namespace zt {

String ZtRollMultiChoiceQuoted(StringView item) {
  if (item.find_first_of(u",'") == StringView::npos) return String(item);
  String out = u"'";
  for (char16_t c : item) {
    out += c;
    if (c == u'\'') out += u'\'';
  }
  return out + u"'";
}

String ZtRollMultiChoiceNextItem(StringView& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  String item;
  const bool quoted = i < text.size() && text[i] == u'\'';
  if (quoted) {
    // Up to the closing apostrophe; what follows it up to the comma is
    // not part of the item.
    for (++i; i < text.size(); ++i) {
      if (text[i] == u'\'') {
        // A doubled apostrophe is one character of the item: 'it''s, ok' reads as it's, ok.
        if (i + 1 < text.size() && text[i + 1] == u'\'') {
          item += u'\'';
          ++i;
          continue;
        }
        ++i;
        break;
      }
      item += text[i];
    }
  }
  // For a quoted item i is already behind the closing apostrophe, so a comma inside the item
  // cannot end it.
  const size_t comma = text.find(u',', i);
  if (!quoted) item = rtl::Trim(text.substr(i, comma == StringView::npos ? StringView::npos : comma - i));
  text = comma == StringView::npos ? StringView() : text.substr(comma + 1);
  return item;
}

std::vector<String> ZtRollMultiChoiceItems(StringView text) {
  std::vector<String> out;
  while (!text.empty()) {
    String item = ZtRollMultiChoiceNextItem(text);
    if (!item.empty()) out.push_back(std::move(item));
  }
  return out;
}

}  // namespace zt
