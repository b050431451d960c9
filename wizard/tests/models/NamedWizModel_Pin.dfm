object ooPinClass: TooPinClass
  OldCreateOrder = False
  DeepName = 'Model In Name Only'
  Version = '1.0'
  Description = 'WizModel: TvltWizModel is only named here, never created.'
  OnInitialize = ooPinClassInitialize
  OnFinalize = ooPinClassFinalize
end
