// Custom class TooCustomClassName of the plugin ooPinProj (system class StringTable).
// A list of Name=Value strings with typed readers.
unit ooPinProj_ooCustomClassName;

interface

uses
  SysUtils,
  {#VAR CustomClass.BaseUnit Except=Classes|SysUtils Context=UnitUsesClause}
  Classes;

type
  TooCustomClassName = class(TStringList)
  public
    constructor Create;
    function IntValue(const Name: string; Default: Integer): Integer;
    function BoolValue(const Name: string; Default: Boolean): Boolean;
  end;

implementation

constructor TooCustomClassName.Create;
begin
  inherited Create;
  Duplicates := dupIgnore;
end;

function TooCustomClassName.IntValue(const Name: string; Default: Integer): Integer;
begin
  Result := StrToIntDef(Values[Name], Default);
end;

function TooCustomClassName.BoolValue(const Name: string; Default: Boolean): Boolean;
var
  S: string;
begin
  S := UpperCase(Trim(Values[Name]));
  if (S = '1') or (S = 'TRUE') or (S = 'YES') then
    Result := True
  else if (S = '0') or (S = 'FALSE') or (S = 'NO') then
    Result := False
  else
    Result := Default;
end;

end.
