object kstGrabber: TkstGrabber
  OldCreateOrder = False
  About = 'Veltrano Kestrel v2.2.00'
  Author = 'Kestrel Tool Set Team'
  Copyright = 'Copyright (C) Veltrano'
  DeepName = 'IDE Menu Grabber'
  Version = '1.06'
  Description = 'Loads hooker plugins into Delphi IDE.'
  ExtraInfo.Allocation = paResident
  MenuMerging.Automatic = False
  OnInitialize = kstGrabberInitialize
  OnFinalize = kstGrabberFinalize
  Left = 285
  Top = 161
  Height = 150
  Width = 215
end
