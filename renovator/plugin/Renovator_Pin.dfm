object kstRenovator: TkstRenovator
  OldCreateOrder = False
  About = 'Veltrano Kestrel v2.2.00'
  Author = 'Kestrel Tool Set Team'
  Copyright = 'Copyright (C) Veltrano'
  DeepName = 'Project Upgrader'
  Version = '4.0'
  Description = 'Converts old projects to the last version of Kestrel.'
  ExtraInfo.Allocation = paTransient
  ExtraInfo.StrPairs.Strings = (
    'App.Group=Project Tools')
  MenuMerging.Automatic = False
  OnInitialize = kstRenovatorInitialize
  OnFinalize = kstRenovatorFinalize
  OnMessage = kstRenovatorMessage
  Left = 192
  Top = 124
  Height = 150
  Width = 215
end
