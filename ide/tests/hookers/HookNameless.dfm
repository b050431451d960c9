object kstHookNameless: TkstHookNameless
  OldCreateOrder = False
  DeepName = ''
  Version = '1.0'
  Commands = <
    item
      Name = 'Open'
      Caption = 'Open'
      CheckParamType = False
      CheckParamCount = False
      AllowNullInAllParams = True
      OnCommand = Open
    end>
  ExtraInfo.Allocation = paTransient
  ExtraInfo.StartupCommand = 'Open'
  ExtraInfo.StrPairs.Strings = (
    'Hooker=Yes'
    'LoadFromMenu=Yes'
    'TargetMenu=ToolsToolsItem')
  MenuMerging.Automatic = False
  OnFinalize = Finalize
end
