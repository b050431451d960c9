object MainPane: TMainPane
  Left = 0
  Top = 0
  Align = alClient
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'MainPane'
  ClientHeight = 520
  ClientWidth = 720
  Color = 15130324
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  OnCloseQuery = OnFormCloseQuery
  OnCreate = OnFormCreate
  object ediRootFolder: TEdit
    Left = 84
    Top = 10
    Width = 520
    Height = 21
    TabOrder = 0
    Text = '%RootPath%\Dpr\'
  end
  object btnBrowse: TButton
    Left = 612
    Top = 8
    Width = 96
    Height = 25
    Caption = ' Browse '
    TabOrder = 1
    OnClick = btnBrowse_OnClick
  end
  object cbxSubdirs: TCheckBox
    Left = 10
    Top = 40
    Width = 180
    Height = 17
    Caption = 'Recurse SubDirectories'
    Checked = True
    State = cbChecked
    TabOrder = 2
  end
  object cbxChgLoadPluginMustBeReviewed: TCheckBox
    Left = 200
    Top = 40
    Width = 300
    Height = 17
    Caption = 'Add crucial warning to lines using LoadPlugin '
    Checked = True
    State = cbChecked
    TabOrder = 3
  end
  object btnScan: TvltColorButton
    Left = 10
    Top = 66
    Width = 90
    Height = 25
    Hint = ' Scans for files and collects necessary changes to be applied '
    Caption = ' Scan '
    TabOrder = 4
    OnClick = btnScan_OnClick
  end
  object btnApply: TvltColorButton
    Left = 106
    Top = 66
    Width = 90
    Height = 25
    Enabled = False
    Hint = ' Applies all necessary changes to files previously collected '
    Caption = ' Apply '
    TabOrder = 5
    OnClick = btnApply_OnClick
  end
  object btnRevert: TvltColorButton
    Left = 202
    Top = 66
    Width = 90
    Height = 25
    Enabled = False
    Hint = ' Reverts the last appliance of changes made to files '
    Caption = ' Revert '
    TabOrder = 6
    OnClick = btnRevert_OnClick
  end
  object btnCleanUp: TvltColorButton
    Left = 298
    Top = 66
    Width = 90
    Height = 25
    Enabled = False
    Hint = ' Accepts all changes applied to files by deleting their respective backups '
    Caption = ' Clean Up '
    TabOrder = 7
    OnClick = btnCleanUp_OnClick
  end
  object labHeader: TLabel
    Left = 10
    Top = 100
    Width = 420
    Height = 14
    Caption = '        Folders  Files   .DPR   .CFG   .DOF   .PAS   .DFM'
  end
  object labRow0: TLabel
    Left = 10
    Top = 116
    Width = 60
    Height = 14
    Caption = ' Scanned '
  end
  object lab00: TLabel
    Left = 74
    Top = 116
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object lab10: TLabel
    Left = 126
    Top = 116
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object lab20: TLabel
    Left = 178
    Top = 116
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object lab30: TLabel
    Left = 230
    Top = 116
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object lab40: TLabel
    Left = 282
    Top = 116
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object lab50: TLabel
    Left = 334
    Top = 116
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object lab60: TLabel
    Left = 386
    Top = 116
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object labRow1: TLabel
    Left = 10
    Top = 132
    Width = 60
    Height = 14
    Caption = ' Found '
  end
  object lab01: TLabel
    Left = 74
    Top = 132
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
    Visible = False
  end
  object lab11: TLabel
    Left = 126
    Top = 132
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object lab21: TLabel
    Left = 178
    Top = 132
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object lab31: TLabel
    Left = 230
    Top = 132
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object lab41: TLabel
    Left = 282
    Top = 132
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object lab51: TLabel
    Left = 334
    Top = 132
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object lab61: TLabel
    Left = 386
    Top = 132
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object labRow2: TLabel
    Left = 10
    Top = 148
    Width = 60
    Height = 14
    Caption = ' Applied '
  end
  object lab02: TLabel
    Left = 74
    Top = 148
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
    Visible = False
  end
  object lab12: TLabel
    Left = 126
    Top = 148
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object lab22: TLabel
    Left = 178
    Top = 148
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object lab32: TLabel
    Left = 230
    Top = 148
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object lab42: TLabel
    Left = 282
    Top = 148
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object lab52: TLabel
    Left = 334
    Top = 148
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object lab62: TLabel
    Left = 386
    Top = 148
    Width = 48
    Height = 14
    Alignment = taRightJustify
    AutoSize = False
    Caption = '-'
  end
  object Gauge: TGauge
    Left = 10
    Top = 170
    Width = 700
    Height = 16
    Progress = 0
    Step = 1
  end
  object labDoing: TLabel
    Left = 10
    Top = 192
    Width = 110
    Height = 14
    Caption = 'idle'
  end
  object labMsg: TLabel
    Left = 124
    Top = 192
    Width = 580
    Height = 14
    Caption = ''
  end
  object mmoReport: TMemo
    Left = 10
    Top = 212
    Width = 700
    Height = 300
    Font.Name = 'Courier New'
    ParentFont = False
    ReadOnly = True
    ScrollBars = ssNone
    WordWrap = False
    TabOrder = 8
  end
end
