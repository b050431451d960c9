object pagGeneration: TpagGeneration
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'Generation'
  ClientHeight = 300
  ClientWidth = 640
  Color = 14800861
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Hint = 'Final step: press <Generate> to start the process itself.'
  OldCreateOrder = False
  OnShow = OnFormShow
  OnCreate = OnFormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object labTask: TLabel
    Left = 16
    Top = 16
    Width = 480
    Height = 21
    AutoSize = False
    Layout = tlCenter
  end
  object bevBorder: TBevel
    Left = 16
    Top = 44
    Width = 480
    Height = 26
  end
  object Gauge: TGauge
    Left = 19
    Top = 47
    Width = 474
    Height = 20
    Progress = 0
    Visible = False
  end
  object imgBell: TImage
    Left = 266
    Top = 78
    Width = 36
    Height = 36
    Visible = False
  end
  object labCreated: TLabel
    Left = 306
    Top = 82
    Width = 220
    Height = 21
    Caption = 'Kestrel successfully created  !!'
    Visible = False
  end
  object btnGenerate: TButton
    Left = 16
    Top = 82
    Width = 110
    Height = 25
    Hint = ' Starts up the process itself. '
    Caption = ' Generate '
    TabOrder = 0
    OnClick = btnGenerate_OnClick
  end
  object btnOpenProjects: TButton
    Left = 136
    Top = 82
    Width = 110
    Height = 25
    Hint = ' Opens up generated project(s) on Delphi IDE. '
    Caption = ' Open in IDE'
    Enabled = False
    TabOrder = 1
    OnClick = btnOpenProjects_OnClick
  end
end
