object kstAboutKst: TkstAboutKst
  OldCreateOrder = False
  About = 'Veltrano Kestrel v2.2.00'
  Author = 'Kestrel Tool Set Team'
  Copyright = 'Copyright (C) Veltrano'
  DeepName = 'About Kst'
  Version = '2.04'
  Description = 'AboutBox for Kestrel Design-time Package.'
  Commands = <
    item
      Name = 'OpenAboutBox'
      Caption = 'Open About Box'
      Hint = 'Opens the about box.'
      Params = <
        item
          ParamName = 'ProdVer'
          ParamType = ptAnsiString
        end
        item
          ParamName = 'SplashIt'
          ParamType = ptBoolean
        end>
      CheckParamType = True
      CheckParamCount = False
      AllowNullInAllParams = False
      OnCommand = OpenAboutBox
    end>
  ExtraInfo.Allocation = paTransient
  MenuMerging.Automatic = False
  MenuMerging.MergeType = mtCreateNewItemBelow
  MenuMerging.TargetMenu = tmSearchByIndex
  MenuMerging.ValueToSearch = '%RightMostItem%'
  OnFinalize = kstAboutKstFinalize
  Left = 285
  Top = 161
  Height = 150
  Width = 215
end
