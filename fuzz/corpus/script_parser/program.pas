
program Demo;
uses Tools;
var
  s: set of Byte;
  a: array[0..9] of String;
procedure Outer(n: Integer);
  procedure Inner(k: Integer);
  begin
    while k > 0 do k := k - 1;
  end;
begin
  Inner(n);
  repeat n := n div 2 until n = 0;
end;
begin
  s := [1, 3] + [2];
  with a[0] do Outer(Length);
  if s = [1, 2, 3] then a[1] := 'x'#13#10 else raise Exception.Create('no');
end.
