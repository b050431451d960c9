object pagMessages: TpagMessages
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'Messages'
  ClientHeight = 300
  ClientWidth = 640
  Color = 14800861
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Hint = 'Here you can predefine all message codes the plugin will respond to.'
  OldCreateOrder = False
  OnShow = OnFormShow
  OnCreate = OnFormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object lbxMessages: TListBox
    Left = 16
    Top = 16
    Width = 170
    Height = 236
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Courier New'
    Font.Style = []
    Hint = 'The message IDs the plugin will respond to.'
    ItemHeight = 15
    ParentFont = False
    ParentShowHint = False
    ShowHint = True
    TabOrder = 0
    OnClick = lbxMessages_OnClick
  end
  object labMsgCount: TLabel
    Left = 16
    Top = 258
    Width = 170
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = '0  Messages'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object btnAdd: TButton
    Left = 280
    Top = 15
    Width = 36
    Height = 24
    Caption = '+'
    Hint = 'Adds the next free message ID above the base.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 1
    OnClick = btnAdd_OnClick
  end
  object btnDel: TButton
    Left = 322
    Top = 15
    Width = 36
    Height = 24
    Caption = '-'
    Enabled = False
    Hint = 'Deletes the selected message ID.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 2
    OnClick = btnDel_OnClick
  end
  object labMsgBase: TLabel
    Left = 200
    Top = 56
    Width = 76
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Msg Base  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object ediMsgBase: TEdit
    Left = 280
    Top = 56
    Width = 110
    Height = 21
    Hint = 'New IDs are counted from this base; its number of digits sets the width of all IDs (e.g. $D000).'
    ParentShowHint = False
    ShowHint = True
    OnChange = ediMsgBase_OnChange
    TabOrder = 3
  end
  object labMsgID: TLabel
    Left = 200
    Top = 84
    Width = 76
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'MsgID  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object ediMsgID: TEdit
    Left = 280
    Top = 84
    Width = 110
    Height = 21
    Hint = 'The selected message ID; Replace applies a change.'
    ParentShowHint = False
    ShowHint = True
    Enabled = False
    TabOrder = 4
  end
  object btnReplace: TButton
    Left = 396
    Top = 83
    Width = 76
    Height = 24
    Caption = 'Replace'
    Enabled = False
    Hint = 'Replaces the selected ID by the one typed.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 5
    OnClick = btnReplace_OnClick
  end
  object cbxHexa: TCheckBox
    Left = 280
    Top = 120
    Width = 200
    Height = 21
    Caption = 'Hexa View'
    Hint = 'Shows the IDs in hexadecimal.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 6
    OnClick = cbxHexa_OnClick
  end
  object cbxIgnore: TCheckBox
    Left = 280
    Top = 144
    Width = 260
    Height = 21
    Caption = 'Ignore non-expected messages'
    Hint = 'The plugin receives only the messages listed here.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 7
  end
end
