object frmMain: TfrmMain
  Left = 220
  Top = 140
  Width = 640
  Height = 480
  Caption = 'My Host Application'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnClose = OnFormClose
  OnCreate = OnFormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object panTop: TPanel
    Left = 0
    Top = 0
    Width = 632
    Height = 41
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 0
    object labPlugin: TLabel
      Left = 8
      Top = 14
      Width = 120
      Height = 13
      Caption = ' ooPinProj.ooPinExt '
    end
    object btnLoad: TButton
      Left = 456
      Top = 8
      Width = 80
      Height = 25
      Caption = 'Load'
      TabOrder = 0
      OnClick = btnLoad_OnClick
    end
    object btnUnload: TButton
      Left = 544
      Top = 8
      Width = 80
      Height = 25
      Caption = 'Unload'
      Enabled = False
      TabOrder = 1
      OnClick = btnUnload_OnClick
    end
  end
  object lbxCommands: TListBox
    Left = 8
    Top = 48
    Width = 200
    Height = 329
    ItemHeight = 13
    TabOrder = 1
  end
  object btnRunCmd: TButton
    Left = 8
    Top = 384
    Width = 200
    Height = 25
    Caption = 'Run command'
    Enabled = False
    TabOrder = 2
    OnClick = btnRunCmd_OnClick
  end
  object cboMessages: TComboBox
    Left = 216
    Top = 48
    Width = 321
    Height = 21
    Style = csDropDownList
    ItemHeight = 13
    TabOrder = 3
  end
  object btnSendMsg: TButton
    Left = 544
    Top = 46
    Width = 80
    Height = 25
    Caption = 'Send'
    Enabled = False
    TabOrder = 4
    OnClick = btnSendMsg_OnClick
  end
  object mmoLog: TMemo
    Left = 216
    Top = 80
    Width = 408
    Height = 329
    ReadOnly = True
    ScrollBars = ssVertical
    TabOrder = 5
  end
  object Manager: TvltKstMan
    Version = '1.0'
    Left = 576
    Top = 384
  end
end
