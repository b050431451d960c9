object kstWeather: TkstWeather
  OldCreateOrder = True
  About = 'Veltrano Kestrel v1.5.00'
  DeepName = 'Météo.Station'
  Version = '1.0.4'
  Author = 'François Müller'
  ExtraInfo.Allocation = paResident
  ExtraInfo.StrPairs.Strings = (
    'App.Group=Instruments'
    'Hooker=0')
  Commands = <
    item
      Name = 'OpenStation'
      Caption = 'Ouvrir la station'
      Hint = 'Ouvre le port série'#13#10'et lance les relevés.'
      Params = <
        item
          ParamName = 'Port'
          ParamType = 3
        end>
    end>
  MaxInstances = 1
  Left = 192
  Top = 107
  Height = 150
  Width = 215
  object vltKstMan1: TvltKstMan
    ErrorMessages.Strings = (
      'Erreur générale')
    Left = 24
    Top = 16
  end
end
