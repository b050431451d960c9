object pagDeclaration: TpagDeclaration
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'Declaration'
  ClientHeight = 300
  ClientWidth = 640
  Color = 14800861
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Hint = 'Define the elements which will compose the name of the plugin object and project.'#13#10'Grayed fields are set automatically.'
  OldCreateOrder = False
  OnShow = OnFormShow
  OnCreate = OnFormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object labRadix: TLabel
    Left = 12
    Top = 16
    Width = 112
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Radix  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object ediRadix: TEdit
    Left = 128
    Top = 16
    Width = 170
    Height = 21
    Hint = 'The plugin''s basic identifier (e.g. MyPlugin): every name of the new project is built from it.'
    ParentShowHint = False
    ShowHint = True
    OnChange = ediX_OnChange
    TabOrder = 0
  end
  object labBinExt: TLabel
    Left = 12
    Top = 44
    Width = 112
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Binary Extension  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object ediBinExt: TEdit
    Left = 128
    Top = 44
    Width = 48
    Height = 21
    Hint = 'The extension of the compiled plugin, without the dot (e.g. kst).'
    ParentShowHint = False
    ShowHint = True
    MaxLength = 3
    OnChange = ediX_OnChange
    TabOrder = 1
  end
  object labDLLMode: TLabel
    Left = 184
    Top = 44
    Width = 120
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = '(for DLLMode)'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object bevNames: TBevel
    Left = 12
    Top = 74
    Width = 616
    Height = 4
    Shape = bsTopLine
  end
  object labClassName: TLabel
    Left = 12
    Top = 88
    Width = 112
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Class Name  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object ediClassName: TEdit
    Left = 128
    Top = 88
    Width = 170
    Height = 21
    Hint = 'The plugin''s class name without the leading T.'
    ParentShowHint = False
    ShowHint = True
    Color = 15790320
    ReadOnly = True
    TabStop = False
    TabOrder = 2
  end
  object labTClassName: TLabel
    Left = 12
    Top = 116
    Width = 112
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'TClass Name  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object ediTClassName: TEdit
    Left = 128
    Top = 116
    Width = 170
    Height = 21
    Hint = 'The plugin''s class name as declared.'
    ParentShowHint = False
    ShowHint = True
    Color = 15790320
    ReadOnly = True
    TabStop = False
    TabOrder = 3
  end
  object labUnitName: TLabel
    Left = 12
    Top = 144
    Width = 112
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Unit Name  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object ediUnitName: TEdit
    Left = 128
    Top = 144
    Width = 170
    Height = 21
    Hint = 'The unit that declares the plugin object.'
    ParentShowHint = False
    ShowHint = True
    Color = 15790320
    ReadOnly = True
    TabStop = False
    TabOrder = 4
  end
  object labProjName: TLabel
    Left = 12
    Top = 172
    Width = 112
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Project Name  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object ediProjName: TEdit
    Left = 128
    Top = 172
    Width = 170
    Height = 21
    Hint = 'The project file.'
    ParentShowHint = False
    ShowHint = True
    Color = 15790320
    ReadOnly = True
    TabStop = False
    TabOrder = 5
  end
  object labBinName: TLabel
    Left = 12
    Top = 200
    Width = 112
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Binary Name  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object ediBinName: TEdit
    Left = 128
    Top = 200
    Width = 170
    Height = 21
    Hint = 'The compiled plugin file.'
    ParentShowHint = False
    ShowHint = True
    Color = 15790320
    ReadOnly = True
    TabStop = False
    TabOrder = 6
  end
  object labPreview: TLabel
    Left = 314
    Top = 88
    Width = 70
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Preview  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object mmoPreview: TMemo
    Left = 388
    Top = 88
    Width = 236
    Height = 133
    Hint = 'How the plugin object will be declared.'
    ParentShowHint = False
    ShowHint = True
    Color = 15790320
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Courier New'
    Font.Style = []
    ParentFont = False
    ReadOnly = True
    TabStop = False
    WordWrap = False
    TabOrder = 7
  end
end
