object pagCommands: TpagCommands
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'Commands'
  ClientHeight = 300
  ClientWidth = 640
  Color = 14800861
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Hint = 'Set up any commands you wish the plugin to provide.'
  OldCreateOrder = False
  OnShow = OnFormShow
  OnCreate = OnFormCreate
  OnClose = OnFormClose
  PixelsPerInch = 96
  TextHeight = 13
  object lbxCommands: TListBox
    Left = 16
    Top = 16
    Width = 150
    Height = 214
    Hint = 'The commands of the plugin, in order.'
    ParentShowHint = False
    ShowHint = True
    ItemHeight = 13
    TabOrder = 0
  end
  object labCmdCount: TLabel
    Left = 16
    Top = 262
    Width = 150
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = '0  Commands'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object btnAddCmd: TButton
    Left = 104
    Top = 233
    Width = 30
    Height = 24
    Caption = '+'
    Hint = 'Adds a command.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 1
  end
  object btnDelCmd: TButton
    Left = 136
    Top = 233
    Width = 30
    Height = 24
    Caption = '-'
    Enabled = False
    Hint = 'Deletes the selected command.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 2
  end
  object labCmdName: TLabel
    Left = 190
    Top = 16
    Width = 60
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Name  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object ediCmdName: TEdit
    Left = 254
    Top = 16
    Width = 186
    Height = 21
    Enabled = False
    Hint = 'The command''s name.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 3
  end
  object labCmdEvent: TLabel
    Left = 190
    Top = 42
    Width = 60
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Event  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object ediCmdEvent: TEdit
    Left = 254
    Top = 42
    Width = 116
    Height = 21
    Enabled = False
    Hint = 'The name of the command''s event handler.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 4
  end
  object labPreEvent: TLabel
    Left = 374
    Top = 42
    Width = 70
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = '(from Model)'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
    Visible = False
  end
  object labCmdCaption: TLabel
    Left = 190
    Top = 68
    Width = 60
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Caption  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object ediCmdCaption: TEdit
    Left = 254
    Top = 68
    Width = 186
    Height = 21
    Enabled = False
    Hint = 'The command''s caption.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 5
  end
  object labCmdHint: TLabel
    Left = 190
    Top = 94
    Width = 60
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Hint  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object mmoCmdHint: TMemo
    Left = 254
    Top = 94
    Width = 186
    Height = 42
    Enabled = False
    Hint = 'The command''s hint.'
    ParentShowHint = False
    ShowHint = True
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    TabOrder = 6
  end
  object labCmdBitmap: TLabel
    Left = 190
    Top = 142
    Width = 60
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Bitmap  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object ediCmdBitmap: TEdit
    Left = 254
    Top = 142
    Width = 186
    Height = 21
    Enabled = False
    Hint = 'The command''s bitmap, a ".bmp" file; folder variables such as %TemplateFolder% may be used.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 7
  end
  object imgCmdBitmap: TImage
    Left = 200
    Top = 170
    Width = 48
    Height = 48
    Center = True
  end
  object btnBrowseBmp: TButton
    Left = 254
    Top = 169
    Width = 58
    Height = 24
    Caption = 'Browse'
    Enabled = False
    Hint = 'Chooses a bitmap file.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 8
  end
  object btnApplyBmp: TButton
    Left = 316
    Top = 169
    Width = 58
    Height = 24
    Caption = 'Apply'
    Enabled = False
    Hint = 'Loads the bitmap named above.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 9
  end
  object btnClearBitmap: TButton
    Left = 378
    Top = 169
    Width = 58
    Height = 24
    Caption = 'Clear'
    Enabled = False
    Hint = 'Removes the command''s bitmap.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 10
  end
  object cbxNullInAll: TCheckBox
    Left = 254
    Top = 200
    Width = 186
    Height = 21
    Caption = 'Allow Null in All Params'
    Enabled = False
    Hint = 'Every parameter may be passed as null.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 11
  end
  object cbxCheckPamType: TCheckBox
    Left = 254
    Top = 222
    Width = 186
    Height = 21
    Caption = 'Check Parameter Type'
    Enabled = False
    Hint = 'The engine checks the type of each parameter passed.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 12
  end
  object cbxCheckPamCount: TCheckBox
    Left = 254
    Top = 244
    Width = 186
    Height = 21
    Caption = 'Check Parameter Count'
    Enabled = False
    Hint = 'The engine checks the number of parameters passed.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 13
  end
  object labBuiltInCmd: TLabel
    Left = 254
    Top = 270
    Width = 186
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = ' Model''s built-in command'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    Layout = tlCenter
    Visible = False
  end
  object lbxParams: TListBox
    Left = 470
    Top = 16
    Width = 154
    Height = 120
    Hint = 'The command''s parameters, in order.'
    ParentShowHint = False
    ShowHint = True
    ItemHeight = 13
    TabOrder = 14
  end
  object labPamCount: TLabel
    Left = 470
    Top = 140
    Width = 90
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = '0  Parameters'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object btnAddPam: TButton
    Left = 562
    Top = 139
    Width = 30
    Height = 24
    Caption = '+'
    Enabled = False
    Hint = 'Adds a parameter to the command.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 15
  end
  object btnDelPam: TButton
    Left = 594
    Top = 139
    Width = 30
    Height = 24
    Caption = '-'
    Enabled = False
    Hint = 'Deletes the selected parameter.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 16
  end
  object labPamName: TLabel
    Left = 470
    Top = 172
    Width = 44
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Name  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object ediPamName: TEdit
    Left = 518
    Top = 172
    Width = 106
    Height = 21
    Enabled = False
    Hint = 'The parameter''s name.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 17
  end
  object labPamType: TLabel
    Left = 470
    Top = 198
    Width = 44
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Type  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object cboPamType: TComboBox
    Left = 518
    Top = 198
    Width = 106
    Height = 21
    Enabled = False
    Hint = 'The parameter''s type.'
    ParentShowHint = False
    ShowHint = True
    Style = csDropDownList
    DropDownCount = 17
    ItemHeight = 13
    Items.Strings = (
      ' Integer'
      ' Boolean'
      ' Char'
      ' Extended'
      ' String'
      ' Pointer'
      ' PChar'
      ' Object'
      ' Class'
      ' WideChar'
      ' PWideChar'
      ' AnsiString'
      ' Currency'
      ' Variant'
      ' Interface'
      ' WideString'
      ' Int64')
    TabOrder = 18
  end
  object cbxPamIsReceiver: TCheckBox
    Left = 518
    Top = 224
    Width = 106
    Height = 21
    Caption = 'Is Receiver'
    Enabled = False
    Hint = 'The parameter points to a receiver of the sender''s, of the given type.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 19
  end
end
