object ooPinClass: TooPinClass
  OldCreateOrder = False
  DeepName = 'Model Without Component'
  Version = '1.0'
  Description = 'A plugin whose form holds no model component.'
  OnInitialize = ooPinClassInitialize
  OnFinalize = ooPinClassFinalize
end
