object MainPane: TMainPane
  Left = 0
  Top = 0
  Align = alClient
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'MainPane'
  ClientHeight = 420
  ClientWidth = 640
  Color = 14800861
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object panAdvice: TPanel
    Left = 0
    Top = 0
    Width = 640
    Height = 96
    Align = alTop
    BevelOuter = bvNone
    ParentColor = True
    TabOrder = 0
    object mmoAdvice: TMemo
      Left = 14
      Top = 14
      Width = 612
      Height = 68
      Hint = 'Advice'
      BorderStyle = bsNone
      Color = 15793151
      Font.Charset = DEFAULT_CHARSET
      Font.Color = 6761546
      Font.Height = -11
      Font.Name = 'Verdana'
      Font.Style = [fsBold]
      Lines.Strings = (
        '?'
        '?'
        '?'
        '?')
      ParentFont = False
      ParentShowHint = False
      ReadOnly = True
      ShowHint = True
      TabOrder = 0
    end
  end
  object panPage: TPanel
    Left = 0
    Top = 96
    Width = 640
    Height = 324
    Align = alClient
    BevelOuter = bvNone
    ParentColor = True
    TabOrder = 1
  end
end
