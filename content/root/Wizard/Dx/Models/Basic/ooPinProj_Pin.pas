// ooPinDeepName ooPinVersion
// ooPinCopyright
// Author: ooPinAuthor
//
// ooPinDescription
//
// Plugin module of ooPinProj, generated ooDateTime by ooWizardDeepName ooWizardVersion.
unit ooPinProj_Pin;

{$I ooPinProj.dv}

interface

uses
  Windows, Messages, SysUtils, Classes,
{$IFDEF ddDualMode}
  Forms,
{$ENDIF}
{$IFDEF dd_IniSettings}
  IniFiles,
{$ENDIF}
{$IFDEF ddModel}
  vltWdg,
{$ENDIF}
{$IFDEF ddCustomClasses}
  {#BEGIN CustomClass}
  ooPinProj_ooCustomClassName,
  {#END}
{$ENDIF}
  ExtCtrls, vltKst;

{$IFDEF ddExpectedMsgs}
const
  // The messages this plugin expects.
  {#BEGIN ExpectedMsg}
  MSG_ooPinProj_{#VAR Integer InitialValue=1 Step=1} = ooMsgID;
  {#END}

{$ENDIF}
type
  TooPinClass = class(TvltKst)
    tmrIdle: TTimer;
{$IFDEF ddModel}
    WizModel: TvltWizModel;
{$ENDIF}
    procedure Pin_OnInitialize(Sender: TvltKst; var Initialized: Boolean;
      var Result: TKstMethodResult);
    procedure Pin_OnFinalize(Sender: TvltKst; var Result: TKstMethodResult);
    procedure Pin_OnMessage(Sender: TvltKst; MsgId: TKstMsgId; const Params: TKstParams;
      var Result: TKstMethodResult);
    procedure tmrIdle_OnTimer(Sender: TObject);
    procedure cmdDescribe_OnCommand(Sender: TCommand; const Params: TKstParams;
      var Result: TKstMethodResult);
{$IFDEF ddCommands}
    {#BEGIN Command}
    procedure ooCommandEventName(Sender: TCommand; const Params: TKstParams;
      var Result: TKstMethodResult);
    {#END}
{$ENDIF}
{$IFDEF ddModel}
    procedure WizModel_OnModelFile(Sender: TvltWizModel; const Source: string;
      var Target: string; var Process, Include: Boolean; var Result: TKstMethodResult);
{$ENDIF}
  private
    FIdleTicks: Integer;
{$IFDEF dd_IniSettings}
    FSettings: TIniFile;
{$ENDIF}
{$IFDEF ddCustomClasses}
    {#BEGIN CustomClass}
    FooCustomClassName: TooCustomClassName;
    {#END}
{$ENDIF}
{$IFDEF ddExpectedMsgs}
    {#BEGIN ExpectedMsg}
    procedure Handle_Msg{#VAR Integer InitialValue=1 Step=1}(const Params: TKstParams; var Result: TKstMethodResult);
    {#END}
{$ENDIF}
{$IFDEF dv_TraceCalls}
    procedure Trace(const Text: string);
{$ENDIF}
  public
{$IFDEF ddCustomClasses}
    {#BEGIN CustomClass}
    property ooCustomClassName: TooCustomClassName read FooCustomClassName;
    {#END}
{$ENDIF}
{$IFDEF dd_IniSettings}
    property Settings: TIniFile read FSettings;
{$ENDIF}
  end;

function RegisterKestrel: TvltKst; stdcall;
{$IFDEF ddDualMode}
procedure RunStandAlone;
{$ENDIF}

{$IFDEF ddSingleInstance}
var
  // The one instance of this single-instance plugin, while it is loaded.
  ooPinClass: TooPinClass = nil;

{$ENDIF}
implementation

{$R *.dfm}

{$IFDEF dd_IniSettings}
const
  SettingsSection = '{#VAR oo_SettingsSection}';

{$ENDIF}
{$IFDEF dv_TraceCalls}
procedure TooPinClass.Trace(const Text: string);
begin
  LogIt('ooPinProj: ' + Text, {#VAR oo_TraceLogKind});
end;

{$ENDIF}
procedure TooPinClass.Pin_OnInitialize(Sender: TvltKst; var Initialized: Boolean;
  var Result: TKstMethodResult);
begin
  Result := smrUnexpectedError;
{$IFDEF ddSafeBlocks}
  try
{$ENDIF}
{$IFDEF ddSingleInstance}
    ooPinClass := Self;
{$ENDIF}
{$IFDEF dd_IniSettings}
    FSettings := TIniFile.Create(ChangeFileExt(LibraryFileName, '.ini'));
    tmrIdle.Interval := FSettings.ReadInteger(SettingsSection, 'IdleInterval', 500);
{$ENDIF}
{$IFDEF ddCustomClasses}
    {#BEGIN CustomClass}
    {$IFDEF ddCustomClass.HoldsPluginAlias}
    FooCustomClassName := TooCustomClassName.CreateFor(Self);
    {$ELSE}
    FooCustomClassName := TooCustomClassName.Create;
    {$ENDIF}
    {#END}
{$ENDIF}
    FIdleTicks := 0;
    Result := smrOk;
{$IFDEF ddSafeBlocks}
  except
    on E: Exception do
    begin
      LogIt('KST EXCEPTION at ooPinProj_Pin.Pin_OnInitialize: ' + E.Message, 4);
{$IFDEF ddExceptionsInSMR}
      Result.Message := Result.Message + ': ' + E.Message;
{$ENDIF}
    end;
  end;
{$ENDIF}
end;

procedure TooPinClass.Pin_OnFinalize(Sender: TvltKst; var Result: TKstMethodResult);
begin
  Result := smrUnexpectedError;
{$IFDEF ddSafeBlocks}
  try
{$ENDIF}
    tmrIdle.Enabled := False;
{$IFDEF ddCustomClasses}
    {#BEGIN CustomClass}
    FreeAndNil(FooCustomClassName);
    {#END}
{$ENDIF}
{$IFDEF dd_IniSettings}
    FreeAndNil(FSettings);
{$ENDIF}
{$IFDEF ddSingleInstance}
    ooPinClass := nil;
{$ENDIF}
    Result := smrOk;
{$IFDEF ddSafeBlocks}
  except
    on E: Exception do
    begin
      LogIt('KST EXCEPTION at ooPinProj_Pin.Pin_OnFinalize: ' + E.Message, 4);
{$IFDEF ddExceptionsInSMR}
      Result.Message := Result.Message + ': ' + E.Message;
{$ENDIF}
    end;
  end;
{$ENDIF}
end;

procedure TooPinClass.Pin_OnMessage(Sender: TvltKst; MsgId: TKstMsgId; const Params: TKstParams;
  var Result: TKstMethodResult);
begin
  Result := smrUnexpectedError;
{$IFDEF ddSafeBlocks}
  try
{$ENDIF}
{$IFDEF dv_TraceCalls}
    Trace('message ' + IntToStr(MsgId));
{$ENDIF}
{$IFDEF ddExpectedMsgs}
    case MsgId of
      {#BEGIN ExpectedMsg}
      ooMsgID: Handle_Msg{#VAR Integer InitialValue=1 Step=1}(Params, Result);
      {#END}
    else
      Result := smrOk; // not one of this plugin's messages
    end;
{$ELSE}
    Result := smrOk;
{$ENDIF}
{$IFDEF ddSafeBlocks}
  except
    on E: Exception do
    begin
      LogIt('KST EXCEPTION at ooPinProj_Pin.Pin_OnMessage: ' + E.Message, 4);
{$IFDEF ddExceptionsInSMR}
      Result.Message := Result.Message + ': ' + E.Message;
{$ENDIF}
    end;
  end;
{$ENDIF}
end;

{$IFDEF ddExpectedMsgs}
{#BEGIN ExpectedMsg}
// Message ooMsgID.
procedure TooPinClass.Handle_Msg{#VAR Integer InitialValue=1 Step=1}(const Params: TKstParams; var Result: TKstMethodResult);
begin
  // TODO: respond to message ooMsgID.
  Result := smrOk;
end;

{#END}
{$ENDIF}
procedure TooPinClass.tmrIdle_OnTimer(Sender: TObject);
begin
  Inc(FIdleTicks);
end;

// The built-in command "Describe": answers with the plugin's description, or with its deep
// name when the first parameter is False.
procedure TooPinClass.cmdDescribe_OnCommand(Sender: TCommand; const Params: TKstParams;
  var Result: TKstMethodResult);
var
  Verbose: Boolean;
begin
  Result := smrUnexpectedError;
{$IFDEF ddSafeBlocks}
  try
{$ENDIF}
    Verbose := True;
    if (Length(Params) > 0) and not VarIsNull(Params[0]) then
      Verbose := Var2Bol(Params[0]);
    Result := smrOk;
    if Verbose then
      Result.Message := Description
    else
      Result.Message := DeepName;
{$IFDEF ddSafeBlocks}
  except
    on E: Exception do
    begin
      LogIt('KST EXCEPTION at ooPinProj_Pin.cmdDescribe_OnCommand: ' + E.Message, 4);
{$IFDEF ddExceptionsInSMR}
      Result.Message := Result.Message + ': ' + E.Message;
{$ENDIF}
    end;
  end;
{$ENDIF}
end;

{$IFDEF ddCommands}
{#BEGIN Command}
//------------------------------------------------------------------------------------------
// Command "{#VAR Command.Name}"; caption: {#VAR Command.Caption}
(* ooCommandHint *)
procedure TooPinClass.ooCommandEventName(Sender: TCommand; const Params: TKstParams;
  var Result: TKstMethodResult);
{$IFDEF ddCommand.Params}
var
  {#BEGIN Command.Param}
  ooCommandParamName: ooCommandParamPascalType; ooCommandParamDeclarationRemarks
  {#END}
{$IFDEF ddZeeZee}
  zz: Integer;
{$ENDIF}
{$ELSE}
{$IFDEF ddZeeZee}
var
  zz: Integer;
{$ENDIF}
{$ENDIF}
begin
  Result := smrUnexpectedError;
{$IFDEF ddSafeBlocks}
  try
{$ENDIF}
{$IFDEF ddZeeZee}
    {#VAR ZeeZee}
{$ENDIF}
{$IFDEF dv_TraceCalls}
    Trace('command ooCommandEventName');
{$ENDIF}
{$IFDEF ddCommand.Params}
    {#BEGIN Command.Param}
    ooCommandParamName := ooCommandParamConversionRoutine(Params[ooCommandParamIndex]); ooCommandParamRetrievalRemarks
    {#END}
{$ENDIF}
{$IFDEF ddZeeZee}
    {#VAR ZeeZee}
{$ENDIF}
    // TODO: carry out the command.
    Result := smrOk;
{$IFDEF ddSafeBlocks}
  except
    on E: Exception do
    begin
      LogIt('KST EXCEPTION at ooPinProj_Pin.ooCommandEventName.'{$IFDEF ddZeeZee} + IntToStr(zz){$ENDIF} + ': ' + E.Message, 4);
{$IFDEF ddExceptionsInSMR}
      Result.Message := Result.Message + ': ' + E.Message;
{$ENDIF}
    end;
  end;
{$ENDIF}
end;

{#END}
{$ENDIF}
{$IFDEF ddModel}
// Model-only files (ModelNotes.txt, any file named Model*) stay out of generated projects.
procedure TooPinClass.WizModel_OnModelFile(Sender: TvltWizModel; const Source: string;
  var Target: string; var Process, Include: Boolean; var Result: TKstMethodResult);
begin
  if AnsiSameText(Copy(ExtractFileName(Source), 1, 5), 'Model') then
    Include := False;
  Result := smrOk;
end;

{$ENDIF}
function RegisterKestrel: TvltKst;
begin
  Result := TooPinClass.Create(nil);
end;

{$IFDEF ddDualMode}
// Stand-alone run (dualMode): the program hosts its own plugin module.
procedure RunStandAlone;
var
  Plugin: TvltKst;
  Res: TKstMethodResult;
begin
  Plugin := RegisterKestrel;
  try
    Res := Plugin.InitializeStandAlone;
    if Res.Success then
      Application.Run;
  finally
    Plugin.Free;
  end;
end;

{$ENDIF}
end.
