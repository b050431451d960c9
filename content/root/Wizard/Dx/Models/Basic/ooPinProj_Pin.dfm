object ooPinClass: TooPinClass
  OldCreateOrder = False
  Author = 'Veltrano'
  Copyright = 'Copyright (C) Veltrano'
  DeepName = 'Basic Model Plugin'
  Version = '1.0'
  Description = 
    'The Basic model of the Kestrel wizard: a plugin with commands, expe' +
    'cted messages, custom classes and safe blocks.'
  MaxInstances = 0
  Commands = <
    item
      Name = 'Describe'
      Caption = 'Describe'
      Hint = 'Answers with the plugin''s description (or its deep name).'
      Params = <
        item
          ParamName = 'Verbose'
          ParamType = ptBoolean
        end>
      CheckParamType = True
      CheckParamCount = False
      AllowNullInAllParams = True
      OnCommand = cmdDescribe_OnCommand
    end>
  ExtraInfo.Allocation = paTransient
  ExtraInfo.StrPairs.Strings = (
    'App.Group=Examples')
  ExpectedMessages.Strings = (
    '$D101'
    '$D102')
  OnInitialize = Pin_OnInitialize
  OnFinalize = Pin_OnFinalize
  OnMessage = Pin_OnMessage
  Left = 200
  Top = 120
  Height = 180
  Width = 260
  object WizModel: TvltWizModel
    PageSupport.SupportsDualMode = True
    PageSupport.SupportsMessages = True
    PageSupport.SupportsCommands = True
    PageSupport.SupportsCustomClasses = True
    PageSupport.SupportsCustomDirectives = True
    PageSupport.SupportsMultiInstance = True
    PageSupport.SupportsSafeBlocks = True
    OnModelFile = WizModel_OnModelFile
    Left = 32
    Top = 16
  end
  object tmrIdle: TTimer
    Enabled = False
    Interval = 500
    OnTimer = tmrIdle_OnTimer
    Left = 120
    Top = 16
  end
end
