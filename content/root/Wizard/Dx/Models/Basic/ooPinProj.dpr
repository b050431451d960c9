// ooPinDeepName ooPinVersion
// ooPinCopyright
// Project file of the plugin ooPinProj, generated ooDateTime by ooWizardDeepName ooWizardVersion
// from the model ooModelName (template ooTemplateName) for Kestrel ooKstVersion.
// Dual mode: ooDualMode; safe blocks: ooSafeBlocks; host application: ooCreateHost.
{$I ooPinProj.dv}
{$IFDEF dualMode}
program ooPinProj;
{$ELSE}
library ooPinProj;
{$ENDIF}

uses
{$IFDEF ddDualMode}
  {$IFDEF dualMode}
  Forms,
  {$ENDIF}
{$ENDIF}
  SysUtils,
  Classes,
{$IFDEF ddCustomClasses}
  {#BEGIN CustomClass}
  ooPinProj_ooCustomClassName in 'ooPinProj_ooCustomClassName.pas',
  {#END}
{$ENDIF}
  ooPinProj_Pin in 'ooPinProj_Pin.pas' {ooPinClass: TvltKst};

{$R *.res}
{$R ooPinProj_Icon.res}

exports
  RegisterKestrel;

begin
{$IFDEF ddDualMode}
  {$IFDEF dualMode}
  Application.Initialize;
  Application.Title := 'ooPinProj';
  RunStandAlone;
  {$ENDIF}
{$ENDIF}
end.
