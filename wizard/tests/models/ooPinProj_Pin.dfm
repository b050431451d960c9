object ooPinClass: TooPinClass
  OldCreateOrder = False
  DeepName = 'Test Model'
  Version = '1.0'
  Description = 'A model of the wizard tests.'
  OnInitialize = ooPinClassInitialize
  OnFinalize = ooPinClassFinalize
  object WizModel: TvltWizModel
    PageSupport.SupportsMessages = True
    PageSupport.SupportsCommands = True
    PageSupport.SupportsCustomClasses = True
  end
end
