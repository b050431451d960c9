object kstHookBackground: TkstHookBackground
  OldCreateOrder = False
  DeepName = 'Background Hooker'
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
  ExtraInfo.Allocation = paResident
  ExtraInfo.StartupCommand = 'Open'
  ExtraInfo.StrPairs.Strings = (
    'Hooker=Yes'
    'LoadFromMenu=No')
  MenuMerging.Automatic = False
  OnFinalize = Finalize
end
