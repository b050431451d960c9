object kstNotHookerNo: TkstNotHookerNo
  OldCreateOrder = False
  DeepName = 'Declining Plugin'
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
    'Hooker=no'
    'LoadFromMenu=Yes'
    'TargetMenu=ToolsToolsItem')
  MenuMerging.Automatic = False
  OnFinalize = Finalize
end
