// ooPinDeepName ooPinVersion
// ooPinCopyright
// Author: ooPinAuthor
//
// ooPinDescription
unit ooPinProj_Pin;

interface

uses
  SysUtils, Classes,
{$IFDEF ddModel}
  vltWdg,
{$ENDIF}
  vltKst;

type
  TooPinClass = class(TvltKst)
{$IFDEF ddModel}
    WizModel: TvltWizModel;
{$ENDIF}
    procedure Pin_OnInitialize(Sender: TvltKst; var Initialized: Boolean;
      var Result: TKstMethodResult);
    procedure Pin_OnFinalize(Sender: TvltKst; var Result: TKstMethodResult);
  end;

function RegisterKestrel: TvltKst; stdcall;

implementation

{$R *.dfm}

procedure TooPinClass.Pin_OnInitialize(Sender: TvltKst; var Initialized: Boolean;
  var Result: TKstMethodResult);
begin
  // TODO: set the plugin up.
  Result := smrOk;
end;

procedure TooPinClass.Pin_OnFinalize(Sender: TvltKst; var Result: TKstMethodResult);
begin
  // TODO: release what Pin_OnInitialize set up.
  Result := smrOk;
end;

function RegisterKestrel: TvltKst;
begin
  Result := TooPinClass.Create(nil);
end;

end.
