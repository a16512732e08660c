
'unterminated
(* open
type A = class(B) end; B = class(A) end; var x: A;
begin x. end.