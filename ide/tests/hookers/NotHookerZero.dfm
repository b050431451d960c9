object kstNotHookerZero: TkstNotHookerZero
  OldCreateOrder = False
  DeepName = 'Zero Plugin'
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
    'Hooker=0'
    'LoadFromMenu=Yes')
  MenuMerging.Automatic = False
  OnFinalize = Finalize
end
