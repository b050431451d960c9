?{#BEGIN Command}
procedure ooCommandEventName({$IFDEF ddCommand.Params}P: array of const{$ENDIF});
{$IFDEF ddCommand.Params}
var
  {#BEGIN Command.Param}
  ooCommandParamName: ooCommandParamPascalType;
  {#END}
{$ENDIF}
begin
  {$IFDEF ddSafeBlocks}
  try
  {$ENDIF}
  {#VAR ZeeZee InitialValue=10 Step=1}
  {$IFDEF ddSafeBlocks}
  except end;
  {$ENDIF}
end;
{#END}
