object ooPinClass: TooPinClass
  OldCreateOrder = False
  DeepName = 'Sample Model'
  Version = '1.0'
  Description = 'A model plugin of the widget tests.'
  OnInitialize = ooPinClassInitialize
  OnFinalize = ooPinClassFinalize
  object WizModel: TvltWizModel
    PageSupport.SupportsMessages = True
    PageSupport.SupportsCommands = True
    PageSupport.SupportsSafeBlocks = True
    OnModelFile = ooPinClassModelFile
  end
end
