object kstHookLost: TkstHookLost
  OldCreateOrder = False
  DeepName = 'Lost Hooker'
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
    'Hooker=T'
    'LoadFromMenu=true'
    'TargetMenu=NoSuchItem')
  MenuMerging.Automatic = False
  OnFinalize = Finalize
end
