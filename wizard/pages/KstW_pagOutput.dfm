object pagOutput: TpagOutput
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'Output'
  ClientHeight = 300
  ClientWidth = 640
  Color = 14800861
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Hint = 'Choose the folder that will receive the generated project(s); folder variables such as %RootPath% may be used.'#13#10'Optionally, a host application project is generated as well.'
  OldCreateOrder = False
  OnShow = OnFormShow
  PixelsPerInch = 96
  TextHeight = 13
  object labFolder: TLabel
    Left = 16
    Top = 12
    Width = 200
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = 'Output Directory:'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object ediFolder: TEdit
    Left = 16
    Top = 34
    Width = 520
    Height = 21
    Hint = 'The folder that receives the generated project(s).'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 0
  end
  object btnBrowse: TButton
    Left = 544
    Top = 33
    Width = 80
    Height = 24
    Caption = 'Browse'
    Hint = 'Chooses the output folder.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 1
  end
  object cbxCreateHost: TCheckBox
    Left = 16
    Top = 72
    Width = 300
    Height = 21
    Caption = 'Create Host application'
    Hint = 'A host application project that loads the plugin is generated as well.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 2
  end
  object glbHostApp: TLabel
    Left = 16
    Top = 104
    Width = 200
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = 'Host Application'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    Layout = tlCenter
  end
  object bevHostApp: TBevel
    Left = 16
    Top = 126
    Width = 608
    Height = 4
    Shape = bsTopLine
  end
  object labHostProj: TLabel
    Left = 16
    Top = 136
    Width = 100
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Project Name  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object ediHostProj: TEdit
    Left = 120
    Top = 136
    Width = 200
    Height = 21
    Hint = 'The host project''s name, an identifier (e.g. MyHost).'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 3
  end
end
