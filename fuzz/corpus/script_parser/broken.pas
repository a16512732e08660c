
type T = class(
procedure P(a: ; b
var x: = ;
begin begin ( [ end end end.
{ never closed