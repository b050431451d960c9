object pagAuthoring: TpagAuthoring
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'Authoring'
  ClientHeight = 300
  ClientWidth = 640
  Color = 14800861
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Hint = 'Describe the plugin: who wrote it, its copyright, version, deep name and description.'#13#10'All fields are optional.'
  OldCreateOrder = False
  OnShow = OnFormShow
  OnCreate = OnFormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object labAuthor: TLabel
    Left = 12
    Top = 16
    Width = 112
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Author  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object ediAuthor: TEdit
    Left = 128
    Top = 16
    Width = 300
    Height = 21
    Hint = 'The programmer or company that wrote the plugin.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 0
  end
  object labCopyright: TLabel
    Left = 12
    Top = 44
    Width = 112
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Copyright  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object ediCopyright: TEdit
    Left = 128
    Top = 44
    Width = 300
    Height = 21
    Hint = 'The copyright notes of the plugin.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 1
  end
  object labVersion: TLabel
    Left = 12
    Top = 72
    Width = 112
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Version  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object ediVersion: TEdit
    Left = 128
    Top = 72
    Width = 140
    Height = 21
    Hint = 'The plugin''s version: a free text mixing characters and numbers.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 2
  end
  object labDeepName: TLabel
    Left = 12
    Top = 100
    Width = 112
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'DeepName  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object ediDeepName: TEdit
    Left = 128
    Top = 100
    Width = 300
    Height = 21
    Hint = 'A more descriptive name for the plugin than its object name.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 3
  end
  object labDescription: TLabel
    Left = 12
    Top = 128
    Width = 112
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Description  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object mmoDescription: TMemo
    Left = 128
    Top = 128
    Width = 496
    Height = 140
    Hint = 'The plugin''s long description.'
    ParentShowHint = False
    ShowHint = True
    ScrollBars = ssVertical
    TabOrder = 4
  end
end
