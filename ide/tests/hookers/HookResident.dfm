object kstHookResident: TkstHookResident
  OldCreateOrder = False
  DeepName = 'Resident Hooker'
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
    'Hooker= yes '
    'LoadFromMenu=1'
    'TargetMenu=HelpAboutItem')
  MenuMerging.Automatic = False
  OnFinalize = Finalize
end
