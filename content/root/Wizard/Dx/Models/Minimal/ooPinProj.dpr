// ooPinDeepName ooPinVersion
// ooPinCopyright
// Generated ooDateTime by ooWizardDeepName ooWizardVersion for Kestrel ooKstVersion.
library ooPinProj;

uses
  ooPinProj_Pin in 'ooPinProj_Pin.pas' {ooPinClass: TvltKst};

{$R *.res}

exports
  RegisterKestrel;

begin
end.
