object kstWeather: TkstWeather
  OldCreateOrder = False
  About = 'Veltrano Kestrel v2.2.00'
  Author = 'Ana Lima'
  DeepName = 'Weather Station'
  Version = '1.02'
  Description = 'Shows the weather of the day.'
  Commands = <
    item
      Name = 'OpenStation'
      Caption = 'Open Station'
      Params = <>
      CheckParamType = True
      CheckParamCount = True
      AllowNullInAllParams = False
    end
    item
      Name = 'SetCity'
      Caption = 'Set City'
      Params = <
        item
          ParamName = 'City'
          ParamType = ptAnsiString
        end>
      CheckParamType = True
      CheckParamCount = True
      AllowNullInAllParams = False
    end
    item
      Name = 'Refresh'
      Params = <>
      CheckParamType = True
      CheckParamCount = True
      AllowNullInAllParams = False
    end>
  ExtraInfo.Allocation = paTransient
  ExtraInfo.StartupCommand = 'OpenStation'
  ExtraInfo.StrPairs.Strings = (
    'App.Group=Weather Tools'
    'Hooker=No')
  OnInitialize = kstWeatherInitialize
  Left = 200
  Top = 120
  Height = 300
  Width = 400
  object Manager: TvltKstMan
    OldCreateOrder = False
    About = 'Veltrano Kestrel v2.2.00'
    PluginFolder = '%PluginsPath%'
    Log.DumpFile = '%HostApp%.log'
    KestrelLocale.LanguageCode = 'PTBR'
    KestrelLocale.LanguageName = 'Portuguese (Brazil)'
    Left = 24
    Top = 16
  end
  object FileInfo: TvltFileInfo
    FileName = 'ooPinProj.ooP'
    AsPEFile.Signature = 17744
    AsPEFile.DosHeader.Magic = 19792
    AsPEFile.FileHeader.Machine = 332
    AsPEFile.OptionalHeader.Magic = 267
    AsPEFile.OptionalHeader.SubSystem = 2
    AsPEFile.Directories = <
      item
        DirectoryName = 'Import'
        VirtualAddress = 8192
        Size = 512
        PercentageOfDirectory = 12.500000000000000000
        PercentageOfImage = 0.750000000000000000
      end>
    AsPEFile.Sections = <
      item
        SectionName = '.text'
        VirtualAddress = 4096
        PointerToRawData = 1024
        Characteristics = 1610612768
        PercentageOfSections = 61.250000000000000000
        PercentageOfImage = 40.000000000000000000
      end>
    VersionInfo.FileOS = 262148
    VersionInfo.FileType = 4
    VersionInfo.FileSubType = 3
    Left = 96
    Top = 16
  end
end
