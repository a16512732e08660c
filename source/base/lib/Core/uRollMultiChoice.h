// The text of a multi-choice roll value as the user reads and types it:
// items separated by commas; an item that holds a comma or an apostrophe
// is written in apostrophes, with its own apostrophes doubled. The roll
// combo edit writes and completes such texts; the rolls read them.
#pragma once

#include <vector>

#include "platform/rtl/RtlTypes.h"

namespace zt {

// An item as written in a multi-choice text.
String ZtRollMultiChoiceQuoted(StringView item);

// Takes the next item off `text` (unquoted, trimmed; empty when the text
// has an empty item there) and leaves `text` after its comma (empty after
// the last item).
String ZtRollMultiChoiceNextItem(StringView& text);

// The items of a multi-choice text, empty ones left out.
std::vector<String> ZtRollMultiChoiceItems(StringView text);

}  // namespace zt
