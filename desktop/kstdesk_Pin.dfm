object kstKstdesk: TkstKstdesk
  OldCreateOrder = False
  About = 'Veltrano Kestrel v2.2.00'
  Author = 'Kestrel Tool Set Team'
  Copyright = 'Copyright (C) Veltrano'
  DeepName = 'Kestrel Desktop'
  Version = '3.01'
  Description = 'Provides Delphi IDE with a desktop for Kestrel tools.'
  Commands = <
    item
      Name = 'OpenDesktop'
      Caption = 'Open Desktop'
      Hint = 'Opens the desktop form.'
      CheckParamType = False
      CheckParamCount = False
      AllowNullInAllParams = True
      OnCommand = OpenDesktop
    end>
  ExtraInfo.Allocation = paTransient
  ExtraInfo.StartupCommand = 'OpenDesktop'
  ExtraInfo.StrPairs.Strings = (
    'Hooker=Yes'
    'LoadFromMenu=Yes'
    'TargetMenu=ToolsToolsItem')
  MaxInstances = 0
  MenuMerging.Automatic = False
  OnFinalize = kstKstdeskFinalize
  Left = 285
  Top = 161
  Height = 150
  Width = 215
end
