object kstKstW: TkstKstW
  OldCreateOrder = False
  About = 'Veltrano Kestrel v2.2.00'
  Author = 'Veltrano'
  Copyright = 'Copyright (C) Veltrano'
  DeepName = 'Kestrel Wizard'
  Version = '4.0'
  Description = 
    'Interactively generates source code for new plugins and (optiona' +
    'lly) for its respective host application.'
  ExtraInfo.Allocation = paTransient
  ExtraInfo.StrPairs.Strings = (
    'App.Group=Project Tools')
  MenuMerging.Automatic = False
  OnInitialize = kstKstWInitialize
  OnFinalize = kstKstWFinalize
  OnMessage = kstKstWMessage
  Left = 192
  Top = 124
  Height = 150
  Width = 215
end
