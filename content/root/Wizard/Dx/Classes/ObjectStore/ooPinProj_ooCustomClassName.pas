// Custom class TooCustomClassName of the plugin ooPinProj (system class ObjectStore).
// An owning list of objects.
unit ooPinProj_ooCustomClassName;

interface

uses
  SysUtils,
  {#VAR CustomClass.BaseUnit Except=Classes|SysUtils Context=UnitUsesClause}
  Classes;

type
  TooCustomClassName = class(TObjectList)
  public
    constructor Create;
    // Adds AObject unless it is already held; returns its index.
    function Keep(AObject: TObject): Integer;
  end;

implementation

constructor TooCustomClassName.Create;
begin
  inherited Create(True);
end;

function TooCustomClassName.Keep(AObject: TObject): Integer;
begin
  Result := IndexOf(AObject);
  if Result < 0 then
    Result := Add(AObject);
end;

end.
