// ooHarborApp: main form of the host application of ooPinProj.
// Loads the plugin from the program's folder through its own manager, lists the plugin's
// commands and sends it the messages it expects.
unit ooHarborApp_frmMain;

{$I ooHarborApp.dv}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls,
  ExtCtrls, vltKst;

type
  TfrmMain = class(TForm)
    Manager: TvltKstMan;
    panTop: TPanel;
    labPlugin: TLabel;
    btnLoad: TButton;
    btnUnload: TButton;
    lbxCommands: TListBox;
    btnRunCmd: TButton;
    cboMessages: TComboBox;
    btnSendMsg: TButton;
    mmoLog: TMemo;
    procedure OnFormCreate(Sender: TObject);
    procedure OnFormClose(Sender: TObject; var Action: TCloseAction);
    procedure btnLoad_OnClick(Sender: TObject);
    procedure btnUnload_OnClick(Sender: TObject);
    procedure btnRunCmd_OnClick(Sender: TObject);
    procedure btnSendMsg_OnClick(Sender: TObject);
  private
    FPlugin: TvltKst;
    procedure Say(const Text: string; const Res: TKstMethodResult);
    procedure Update_Buttons;
  end;

var
  frmMain: TfrmMain;

implementation

{$R *.dfm}

const
{$IFDEF HostLoadsProgram}
  PluginFileName = 'ooPinProj.exe';
{$ELSE}
  PluginFileName = 'ooPinProj.ooPinExt';
{$ENDIF}

procedure TfrmMain.Say(const Text: string; const Res: TKstMethodResult);
begin
  if Res.Success then
    mmoLog.Lines.Add(Text + ': ok ' + Res.Message)
  else
    mmoLog.Lines.Add(Text + ': FAILED ' + Res.Message);
end;

procedure TfrmMain.Update_Buttons;
begin
  btnLoad.Enabled := FPlugin = nil;
  btnUnload.Enabled := FPlugin <> nil;
  btnRunCmd.Enabled := (FPlugin <> nil) and (lbxCommands.ItemIndex >= 0);
  btnSendMsg.Enabled := (FPlugin <> nil) and (cboMessages.ItemIndex >= 0);
end;

procedure TfrmMain.OnFormCreate(Sender: TObject);
begin
  Caption := 'My Host Application';
  labPlugin.Caption := ' ' + PluginFileName + ' ';
  cboMessages.Items.Clear;
{$IFDEF ddExpectedMsgs}
  {#BEGIN ExpectedMsg}
  cboMessages.Items.Add('ooMsgID');
  {#END}
{$ENDIF}
  if cboMessages.Items.Count > 0 then
    cboMessages.ItemIndex := 0;
  Update_Buttons;
end;

procedure TfrmMain.OnFormClose(Sender: TObject; var Action: TCloseAction);
begin
  Manager.UnloadAll;
  FPlugin := nil;
end;

procedure TfrmMain.btnLoad_OnClick(Sender: TObject);
var
  Res: TKstMethodResult;
  I: Integer;
begin
  Res := Manager.LoadPlugin(False, ExtractFilePath(Application.ExeName) + PluginFileName,
    FPlugin);
  Say('Loading ' + PluginFileName, Res);
  lbxCommands.Items.Clear;
  if Res.Success then
    for I := 0 to FPlugin.Commands.Count - 1 do
      lbxCommands.Items.Add(FPlugin.Commands[I].Name);
  if lbxCommands.Items.Count > 0 then
    lbxCommands.ItemIndex := 0;
  Update_Buttons;
end;

procedure TfrmMain.btnUnload_OnClick(Sender: TObject);
begin
  if FPlugin <> nil then
    Say('Unloading ' + PluginFileName, Manager.UnloadPlugin(FPlugin));
  FPlugin := nil;
  lbxCommands.Items.Clear;
  Update_Buttons;
end;

procedure TfrmMain.btnRunCmd_OnClick(Sender: TObject);
var
  Name: string;
begin
  if (FPlugin = nil) or (lbxCommands.ItemIndex < 0) then
    Exit;
  Name := lbxCommands.Items[lbxCommands.ItemIndex];
  Say('Command ' + Name, FPlugin.TakeCommand(Name, []));
end;

procedure TfrmMain.btnSendMsg_OnClick(Sender: TObject);
var
  Id: Integer;
begin
  if (FPlugin = nil) or (cboMessages.ItemIndex < 0) then
    Exit;
  Id := StrToInt(cboMessages.Items[cboMessages.ItemIndex]);
  Say('Message ' + cboMessages.Items[cboMessages.ItemIndex], FPlugin.TakeMessage(Id, []));
end;

end.
