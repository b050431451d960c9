object kstTest: TkstTest
  OldCreateOrder = False
  About = 'Veltrano Kestrel v2.2.00'
  Author = 'Kestrel Tests'
  Copyright = 'Copyright (C) Kestrel Tests'
  DeepName = 'Engine Test Plugin'
  Version = '1.0'
  Description = 'Exercises the engine: commands, messages, unloading.'
  IsKestrelLibProvider = True
  Commands = <
    item
      Name = 'Add'
      Caption = 'Add'
      Hint = 'Adds two whole numbers.'
      Params = <
        item
          ParamName = 'A'
          ParamType = ptInteger
        end
        item
          ParamName = 'B'
          ParamType = ptInt64
        end>
      CheckParamType = True
      CheckParamCount = True
      AllowNullInAllParams = False
      OnCommand = cmdAdd
    end
    item
      Name = 'Echo'
      Caption = 'Echo'
      Params = <
        item
          ParamName = 'Text'
          ParamType = ptAnsiString
        end
        item
          ParamName = 'Times'
          ParamType = ptInteger
        end>
      CheckParamType = True
      CheckParamCount = False
      AllowNullInAllParams = True
      OnCommand = cmdEcho
    end
    item
      Name = 'Store'
      Caption = 'Store'
      Params = <
        item
          ParamName = 'Target'
          ParamType = ptInteger
        end
        item
          ParamName = 'Value'
          ParamType = ptInteger
        end>
      CheckParamType = True
      CheckParamCount = True
      AllowNullInAllParams = False
      OnCommand = cmdStore
    end
    item
      Name = 'Describe'
      Caption = 'Describe'
      CheckParamType = False
      CheckParamCount = False
      AllowNullInAllParams = True
      OnCommand = cmdDescribe
    end
    item
      Name = 'Boom'
      OnCommand = cmdBoom
    end
    item
      Name = 'Raw'
      OnCommand = cmdRaw
    end
    item
      Name = 'Bye'
      OnCommand = cmdBye
    end
    item
      Name = 'Probe'
      OnCommand = cmdProbe
    end
    item
      Name = 'NoHandler'
    end>
  ExtraInfo.Allocation = paTransient
  ExtraInfo.StartupCommand = 'Describe'
  ExtraInfo.StrPairs.Strings = (
    'App.Group=Testing Tools'
    'Hooker=Yes')
  MenuMerging.Automatic = False
  MenuMerging.MergeType = mtCreateNewItemBelow
  ExpectedMessages.Strings = (
    '53249'
    '$D002'
    '-5')
  OnInitialize = kstTestInitialize
  OnFinalize = kstTestFinalize
  OnMessage = kstTestMessage
  Left = 200
  Top = 100
  Height = 150
  Width = 215
end
