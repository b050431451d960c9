object frmSteps: TfrmSteps
  Left = 0
  Top = 0
  Align = alBottom
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'frmSteps'
  ClientHeight = 44
  ClientWidth = 640
  Color = 14800861
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  OnClose = OnFormClose
  OnCreate = OnFormCreate
  OnShow = OnFormShow
  PixelsPerInch = 96
  TextHeight = 13
  object bevSteps: TBevel
    Left = 2
    Top = 2
    Width = 636
    Height = 40
    Style = bsRaised
  end
  object labStep: TLabel
    Left = 12
    Top = 4
    Width = 342
    Height = 36
    AutoSize = False
    Caption = 'Current Page'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    Layout = tlCenter
    ParentFont = False
  end
  object btnHome: TButton
    Left = 354
    Top = 8
    Width = 86
    Height = 28
    Caption = ' Home '
    TabOrder = 0
    OnClick = btnHome_OnClick
  end
  object btnBack: TButton
    Left = 446
    Top = 8
    Width = 86
    Height = 28
    Caption = ' '#171'   Back '
    Enabled = False
    TabOrder = 1
    OnClick = btnBack_OnClick
  end
  object btnNext: TButton
    Left = 538
    Top = 8
    Width = 86
    Height = 28
    Caption = ' Next   '#187' '
    Enabled = False
    TabOrder = 2
    OnClick = btnNext_OnClick
  end
end
