
unit Tools;
interface
uses Classes, 'Helpers.pas';
type
  TColor = (Red, Green, Blue);
  TBase = class(TObject)
    procedure B;
  end;
  TFoo = class(TBase, IBar)
  private
    FQ: Integer;
  public
    class function Make: TFoo;
    constructor Create(a, b: Integer; const c: String);
    destructor Destroy; override;
    property Q: Integer read FQ write FQ;
  end;
const Max = 10;
var x: TFoo;
procedure Log(s: String);
function F(a: Integer): Boolean;
implementation
procedure Log(s: String);
var i: Integer;
begin
  for i := 1 to 3 do
    case i of
      1: try x.Q := i; finally end;
    else
      Log(IntToStr(i));
    end;
end;
function F(a: Integer): Boolean;
begin
  Result := a in [1, 2, 3];
end;
initialization
  x := nil;
end.
