{ Syntax check of Object Pascal sources with Free Pascal's own parser (fcl-passrc), so that
  the tests can tell whether what the model processor produced is a valid unit, program
  or library, independently of our own code.
    passcheck [-dNAME]... [-IDIR]... FILE...
  Each FILE is parsed in Delphi mode; NAMEs are defined for its conditionals and DIRs are
  searched for include files (the folder of the file always is). Prints "FILE: ok" or
  "FILE:LINE:COLUMN: MESSAGE" per file; the exit status is 0 when every file parsed,
  1 when one did not, 2 on a usage error. }
program passcheck;
{$mode objfpc}{$H+}
uses
  SysUtils, Classes, PasTree, PScanner, PParser;

type
  { The parser builds its tree through an engine; a syntax check needs no name lookup. }
  { Resource directives ({$R *.res}, {$R *.dfm}) name files the compiler makes or that sit
    beside a project; their absence says nothing about the source. }
  TCheckScanner = class(TPascalScanner)
  protected
    procedure HandleResource(Param: string); override;
  end;

  TCheckEngine = class(TPasTreeContainer)
  public
    function CreateElement(AClass: TPTreeElement; const AName: String;
      AParent: TPasElement; AVisibility: TPasMemberVisibility;
      const ASourceFilename: String; ASourceLinenumber: Integer): TPasElement; override;
    function FindElement(const AName: String): TPasElement; override;
  end;

procedure TCheckScanner.HandleResource(Param: string);
begin
end;

function TCheckEngine.CreateElement(AClass: TPTreeElement; const AName: String;
  AParent: TPasElement; AVisibility: TPasMemberVisibility;
  const ASourceFilename: String; ASourceLinenumber: Integer): TPasElement;
begin
  Result := AClass.Create(AName, AParent);
  Result.Visibility := AVisibility;
  Result.SourceFilename := ASourceFilename;
  Result.SourceLinenumber := ASourceLinenumber;
end;

function TCheckEngine.FindElement(const AName: String): TPasElement;
begin
  Result := nil;
end;

function CheckFile(const FileName: String; Options: TStrings): Boolean;
var
  Resolver: TFileResolver;
  Scanner: TCheckScanner;
  Parser: TPasParser;
  Engine: TCheckEngine;
  Module: TPasModule;
  I: Integer;
  S: String;
begin
  Result := False;
  Engine := TCheckEngine.Create;
  Resolver := TFileResolver.Create;
  Scanner := TCheckScanner.Create(Resolver);
  Parser := TPasParser.Create(Scanner, Resolver, Engine);
  Module := nil;
  try
    try
      Scanner.SetCompilerMode('DELPHI');
      Scanner.AddDefine('MSWINDOWS');
      Scanner.AddDefine('WIN32');
      Scanner.AddDefine('VER150');
      Resolver.AddIncludePath(ExtractFilePath(ExpandFileName(FileName)));
      for I := 0 to Options.Count - 1 do
      begin
        S := Options[I];
        if S[2] = 'd' then
          Scanner.AddDefine(UpperCase(Copy(S, 3, Length(S))))
        else
          Resolver.AddIncludePath(Copy(S, 3, Length(S)));
      end;
      Scanner.OpenFile(FileName);
      Parser.ParseMain(Module);
      WriteLn(FileName, ': ok');
      Result := True;
    except
      on E: EParserError do
        WriteLn(E.Filename, ':', E.Row, ':', E.Column, ': ', E.Message);
      on E: Exception do
        WriteLn(FileName, ': ', E.ClassName, ': ', E.Message);
    end;
  finally
    Module.Free;
    Parser.Free;
    Scanner.Free;
    Resolver.Free;
    Engine.Free;
  end;
end;

var
  Options, Files: TStringList;
  I: Integer;
  AllOk: Boolean;
  S: String;
begin
  Options := TStringList.Create;
  Files := TStringList.Create;
  try
    for I := 1 to ParamCount do
    begin
      S := ParamStr(I);
      if (S = '-h') or (S = '--help') then
      begin
        WriteLn('usage: passcheck [-dNAME]... [-IDIR]... FILE...');
        WriteLn('Parses each Object Pascal FILE in Delphi mode and reports the first syntax');
        WriteLn('error of each; exit status 0 when all parsed, 1 otherwise.');
        Halt(0);
      end;
      if (Length(S) > 2) and (S[1] = '-') and (S[2] in ['d', 'I']) then
        Options.Add(S)
      else
        Files.Add(S);
    end;
    if Files.Count = 0 then
    begin
      WriteLn(StdErr, 'usage: passcheck [-dNAME]... [-IDIR]... FILE...');
      Halt(2);
    end;
    AllOk := True;
    for I := 0 to Files.Count - 1 do
      if not CheckFile(Files[I], Options) then
        AllOk := False;
    if not AllOk then
      Halt(1);
  finally
    Files.Free;
    Options.Free;
  end;
end.
