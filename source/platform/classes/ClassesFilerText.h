// The text form of the component stream, for people: what a binary stream
// (ClassesFiler.h, docs/FILER.md) holds, written as indented UTF-8 text,
// and read back into exactly the binary stream it came from.
//
//   object Form1: TDemoForm
//     Caption = 'Účty ''2024'''
//     Width = 640
//     Ratio = 0.25
//     Visible = False
//     Align = alClient
//     Anchors = [akLeft, akTop]
//     Font.Style = [fsBold]
//     Lines.Strings = (
//       'first'
//       'second'#9'tabbed')
//     Columns = <
//       item
//         Title = 'Amount'
//         Link = Edit1
//       end>
//     Data = {
//       0A0B0C0D}
//     OnClick = FormClick
//     component Timer1: TTimer
//     end
//     object Panel1: TPanel
//       object Edit1: TEdit
//       end
//     end
//   end
//
// `object` opens a component placed in the one it is written under (and
// the root), `component` one that only belongs to the root; an unnamed
// one is written with its class alone. Values: integers, floats (always
// with a point or an exponent; +Inf, -Inf, +NaN), strings in single quotes
// (a quote doubled; characters below 32 and unpaired surrogates as #n, by
// code unit, joined to the quoted parts), identifiers, True and False, nil,
// sets in brackets, lists in parentheses, bytes in braces as hexadecimal,
// collections in angle brackets with one `item` ... `end` per item.
//
// Errors: damaged binary input raises as reading it would
// (EComponentReadError naming the offset); text that does not follow the
// form raises EComponentReadError "Error reading text at line <n>: <reason>".
// Nesting deeper than 64 levels is refused both ways; memory is bounded by
// the size of the input.
#pragma once

#include "platform/classes/ClassesFiler.h"

namespace vcl {

// The binary component stream at `input`'s position as text appended at
// `output`'s position (UTF-8, lines ending in "\n").
void ComponentStreamToText(rtl::TStream* input, rtl::TStream* output);
// The text at `input`'s position (UTF-8, an optional byte-order mark) as a
// binary component stream at `output`'s position. Nothing is written when
// the text is refused.
void ComponentTextToStream(rtl::TStream* input, rtl::TStream* output);

// The same through strings: a component as text, and a new component of the
// class the text names, owned by `owner` (ReadComponentFromStream).
String ComponentToText(TComponent* root);
TComponent* ComponentFromText(StringView text, TComponent* owner);

}  // namespace vcl
