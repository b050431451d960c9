object frmTemplates: TfrmTemplates
  Left = 0
  Top = 0
  Align = alTop
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'frmTemplates'
  ClientHeight = 420
  ClientWidth = 640
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  OnClose = OnFormClose
  OnCreate = OnFormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object labCapTemplateName: TLabel
    Left = 8
    Top = 8
    Width = 66
    Height = 18
    Caption = 'Template:'
  end
  object labTemplateName: TLabel
    Left = 74
    Top = 8
    Width = 234
    Height = 18
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object labCapTemplatePath: TLabel
    Left = 324
    Top = 8
    Width = 40
    Height = 18
    Caption = 'Path:'
  end
  object labTemplatePath: TLabel
    Left = 364
    Top = 8
    Width = 268
    Height = 18
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object btnOpenHide: TButton
    Left = 8
    Top = 32
    Width = 76
    Height = 26
    Caption = ' Tree'
    TabOrder = 0
  end
  object cboTemplate: TComboBox
    Left = 90
    Top = 32
    Width = 472
    Height = 26
    Style = csDropDownList
    Enabled = False
    ItemHeight = 13
    Sorted = True
    TabOrder = 1
  end
  object btnT2Page: TButton
    Left = 568
    Top = 32
    Width = 30
    Height = 26
    Hint = ' Applies Template'#39's values to this page only. '
    Caption = ' T'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 2
    Visible = False
  end
  object btnM2Page: TButton
    Left = 602
    Top = 32
    Width = 30
    Height = 26
    Hint = ' Applies Model'#39's values to this page only. '
    Caption = ' M'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 3
    Visible = False
  end
  object bevTop: TBevel
    Left = 4
    Top = 64
    Width = 632
    Height = 2
    Shape = bsTopLine
  end
  object TreeView: TTreeView
    Left = 8
    Top = 72
    Width = 624
    Height = 166
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Verdana'
    Font.Style = [fsBold]
    Images = ImageList
    Indent = 19
    ParentFont = False
    ReadOnly = True
    ShowLines = False
    SortType = stText
    TabOrder = 4
  end
  object mmoTplMsg: TMemo
    Left = 8
    Top = 248
    Width = 624
    Height = 38
    BorderStyle = bsNone
    ParentColor = True
    ReadOnly = True
    TabOrder = 5
  end
  object bevBottom: TBevel
    Left = 4
    Top = 292
    Width = 632
    Height = 2
    Shape = bsTopLine
  end
  object labCapModel: TLabel
    Left = 8
    Top = 300
    Width = 50
    Height = 26
    Caption = 'Model:'
  end
  object cboModels: TComboBox
    Left = 62
    Top = 300
    Width = 570
    Height = 26
    Style = csDropDownList
    Enabled = False
    ItemHeight = 13
    Sorted = True
    TabOrder = 6
  end
  object mmoModMsg: TMemo
    Left = 8
    Top = 330
    Width = 624
    Height = 38
    BorderStyle = bsNone
    ParentColor = True
    ReadOnly = True
    TabOrder = 7
  end
  object btnApplyAndHide: TButton
    Left = 390
    Top = 386
    Width = 120
    Height = 26
    Caption = ' Apply && Hide'
    Enabled = False
    TabOrder = 8
    Visible = False
  end
  object btnRefresh: TButton
    Left = 536
    Top = 386
    Width = 96
    Height = 26
    Caption = ' Refresh'
    TabOrder = 9
    Visible = False
  end
  object ImageList: TImageList
    Left = 592
    Top = 80
  end
  object FileInfo: TvltFileInfo
    Left = 560
    Top = 80
  end
end
