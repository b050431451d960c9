object ooPinClass: TooPinClass
  OldCreateOrder = False
  Author = 'Veltrano'
  Copyright = 'Copyright (C) Veltrano'
  DeepName = 'Minimal Model Plugin'
  Version = '1.0'
  Description = 'The Minimal model of the Kestrel wizard: a single-unit plugin.'
  ExtraInfo.Allocation = paResident
  OnInitialize = Pin_OnInitialize
  OnFinalize = Pin_OnFinalize
  Left = 200
  Top = 120
  Height = 150
  Width = 215
  object WizModel: TvltWizModel
    Left = 32
    Top = 16
  end
end
