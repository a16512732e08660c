
var Sender: TObject;
{ a brace comment }
(* a star
   comment *)
// a line comment
procedure Click(Sender: TObject);
begin
  ShowMessage('it''s');
end;
begin
  Button1.OnClick := 'Click';
end.
