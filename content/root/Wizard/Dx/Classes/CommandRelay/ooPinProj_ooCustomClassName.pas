// Custom class TooCustomClassName of the plugin ooPinProj (system class CommandRelay).
// Holds an alias of the plugin and runs the plugin's commands on behalf of other objects.
unit ooPinProj_ooCustomClassName;

interface

uses
  SysUtils,
  {#VAR CustomClass.BaseUnit Except=Classes|SysUtils Context=UnitUsesClause}
  Classes, vltKst;

type
  TooCustomClassName = class(TComponent)
  private
    FPlugin: TvltKst;
    FCalls: Integer;
  public
    // APlugin stays the caller's: the relay only keeps an alias of it.
    constructor CreateFor(APlugin: TvltKst);
    function Run(const CommandName: string; const Params: TKstParams): TKstMethodResult;
    property Plugin: TvltKst read FPlugin;
    property Calls: Integer read FCalls;
  end;

implementation

constructor TooCustomClassName.CreateFor(APlugin: TvltKst);
begin
  inherited Create(nil);
  FPlugin := APlugin;
end;

function TooCustomClassName.Run(const CommandName: string;
  const Params: TKstParams): TKstMethodResult;
begin
  Result := smrUnexpectedError;
  if FPlugin = nil then
  begin
    Result.Message := 'ooCustomClassName: no plugin to run "' + CommandName + '".';
    Exit;
  end;
  Inc(FCalls);
  FPlugin.LogIt('ooCustomClassName runs ' + CommandName, 7);
  Result := FPlugin.TakeCommand(CommandName, Params);
end;

end.
