uses
  SysUtils,
  {#BEGIN CustomClass}
  {#VAR CustomClass.BaseUnit Except=Classes|SysUtils Context=UnitUsesClause}
  {#END}
  vltKst;
{$IFDEF ddCustomClasses}
{#BEGIN CustomClass}T{#VAR CustomClass.Name}{$IFDEF ddCustomClass.HoldsPluginAlias}!{$ENDIF} {#END}
{$ENDIF}
