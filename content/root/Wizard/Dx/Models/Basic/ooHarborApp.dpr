// ooHarborApp: host application of the plugin ooPinProj (ooPinDeepName ooPinVersion).
// ooPinCopyright
// Generated ooDateTime by ooWizardDeepName ooWizardVersion for Kestrel ooKstVersion.
program ooHarborApp;

{$I ooHarborApp.dv}

uses
  Forms,
  ooHarborApp_frmMain in 'ooHarborApp_frmMain.pas' {frmMain};

{$R *.res}

begin
  Application.Initialize;
  Application.Title := 'My Host Application';
  Application.CreateForm(TfrmMain, frmMain);
  Application.Run;
end.
