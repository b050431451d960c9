object kstExample: TkstExample
  OldCreateOrder = False
  DeepName = 'Kestrel.Examples.Weather'
  Version = '2.2.00'
  About = 'Veltrano Kestrel v2.2.00'
  Author = 'Jos'#233' Mar'#237'a Ortega'
  Copyright = '(c) 2003 Veltrano Software, all rights reserved'
  Description.Strings = (
    'Reads the weather station on the serial port and publishes the'
    'readings to every plugin that asked for them.'
    ''
    
      'The station is polled every PollInterval milliseconds; a reading' +
      ' that does not arrive within the time-out is reported as missing' +
      '.')
  ExtraInfo.Allocation = paResident
  ExtraInfo.StartupCmd = 'OpenStation'
  ExtraInfo.StrPairs.Strings = (
    'App.Group=Instruments'
    'Hooker=0'
    'LoadFromMenu=1'
    'TargetMenu=Tools')
  MaxInstances = 1
  ExpectedMessages = (
    53249
    53250)
  Options = [kpoAutoStart, kpoLogEvents, kpoShowErrors]
  KestrelLocale = klEnglish
  Commands = <
    item
      Name = 'OpenStation'
      Caption = 'Open station'
      Hint = 'Opens the serial port'#13#10'and starts polling.'
      CheckParamType = True
      CheckParamCount = True
      AllowNullInAllParams = False
      Params = <
        item
          ParamName = 'Port'
          ParamType = 3
        end
        item
          ParamName = 'Receiver'
          ParamType = 5
        end>
      OnCommand = OpenStationCommand
    end
    item
      Name = 'ReadNow'
      Caption = 'Read now'
      Hint = 
        'Reads the station at once, without waiting for the next poll, an' +
        'd sends the reading to every subscriber.'
      Params = <>
      OnCommand = ReadNowCommand
    end>
  OnInitialize = kstExampleInitialize
  OnFinalize = kstExampleFinalize
  OnMessage = kstExampleMessage
  Left = 285
  Top = 161
  Height = 320
  Width = 412
  object tmrPoll: TTimer
    Enabled = False
    Interval = 2500
    OnTimer = tmrPollTimer
    Left = 24
    Top = 16
  end
  object imlCommands: TImageList
    Left = 88
    Top = 16
    Bitmap = {
      A54DCA182530BB1D6D132CDED6237B2ED91E3F721FCB1971174494D6493C9D5C
      3460BE31201E69FEDAA0EEE8B9997F5C7C2999FDAFE593253CD654AF4DFAD714
      27A0AEB3FEE9232F8AF2211F9EE491C5B10BECB5563BFC1E6F93427ECBC8FE29
      55E5CD8E46DC8ED4B7C2764D2A5A4D767706F85D8690024AD6BDA3401BE9C8CB
      CCC935F6CD1F61226AE15338AE1A34004D33BA0D246A}
  end
  object wizModel: TvltWizModel
    ModelName = 'Weather station'
    Caption = 'Wetterstation '#8211' Stra'#223'e 7 '#8594' '#20013#25991
    PageSupport = [psDeclaration, psAuthoring, psBehavior, psMessages, psCommands]
    Calibration = 1.250000000000000000
    Offset = -0.062500000000000000
    Tolerance = 0.5s
    Fee = 12500c
    CalibratedOn = 37987.5d
    SerialNumber = 81985529216486895
    Left = 152
    Top = 16
  end
end
