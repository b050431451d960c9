object frmMain: TfrmMain
  Left = 192
  Top = 114
  Width = 696
  Height = 480
  Caption = 'Résumé des relevés – station météo'
  Color = clBtnFace
  Font.Charset = ANSI_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold]
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object pnlTop: TPanel
    Left = 0
    Top = 0
    Width = 688
    Height = 41
    Align = alTop
    TabOrder = 0
    object lblTitle: TLabel
      Left = 8
      Top = 12
      Width = 120
      Height = 13
      Caption = 'Température (°C) :'
    end
  end
  object mmoLog: TMemo
    Left = 0
    Top = 41
    Width = 688
    Height = 412
    Align = alClient
    Lines.Strings = (
      'Démarrage'
      ''
      
        'Les relevés sont enregistrés toutes les cinq minutes dans le fic' +
        'hier journal.')
    ScrollBars = ssVertical
    TabOrder = 1
  end
end
