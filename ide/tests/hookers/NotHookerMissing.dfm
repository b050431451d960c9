object kstNotHookerMissing: TkstNotHookerMissing
  OldCreateOrder = False
  DeepName = 'Plain Plugin'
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
  MenuMerging.Automatic = False
  OnFinalize = Finalize
end
