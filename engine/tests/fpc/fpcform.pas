{ Cross-check helper for the form tests: converts form files with Free Pascal's own
  classes unit, so that our binary output can be compared with an independent writer.
    fpcform t2b IN OUT   text form to binary form
    fpcform t2r IN OUT   text form to binary form with the resource header
    fpcform b2t IN OUT   binary form to text form }
program fpcform;
{$mode objfpc}{$H+}
uses
  Classes, SysUtils;
var
  Mode: string;
  InS, OutS: TFileStream;
begin
  if ParamCount <> 3 then
  begin
    WriteLn(StdErr, 'usage: fpcform t2b|t2r|b2t IN OUT');
    Halt(2);
  end;
  Mode := ParamStr(1);
  try
    InS := TFileStream.Create(ParamStr(2), fmOpenRead);
    OutS := TFileStream.Create(ParamStr(3), fmCreate);
    try
      if Mode = 't2b' then ObjectTextToBinary(InS, OutS)
      else if Mode = 't2r' then ObjectTextToResource(InS, OutS)
      else if Mode = 'b2t' then ObjectBinaryToText(InS, OutS)
      else Halt(2);
    finally
      OutS.Free;
      InS.Free;
    end;
  except
    on E: Exception do
    begin
      WriteLn(StdErr, E.ClassName, ': ', E.Message);
      Halt(1);
    end;
  end;
end.
