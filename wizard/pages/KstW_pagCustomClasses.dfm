object pagCustomClasses: TpagCustomClasses
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'Custom Classes'
  ClientHeight = 300
  ClientWidth = 640
  Color = 14800861
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Hint = 'Any custom class added will cause the wizard to turn on code within selected Model to compile, so how such classes will behave depends on Model''s code.'#13#10'Select a System Class to enabled the <Add> button.'
  OldCreateOrder = False
  OnShow = OnFormShow
  OnCreate = OnFormCreate
  OnClose = OnFormClose
  PixelsPerInch = 96
  TextHeight = 13
  object lbxClasses: TListBox
    Left = 16
    Top = 16
    Width = 156
    Height = 214
    Hint = 'The custom class objects of the plugin.'
    ParentShowHint = False
    ShowHint = True
    ItemHeight = 13
    TabOrder = 0
  end
  object labCClsCount: TLabel
    Left = 16
    Top = 262
    Width = 156
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = '0  Custom Classes'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object btnAddCCls: TButton
    Left = 110
    Top = 233
    Width = 30
    Height = 24
    Caption = '+'
    Enabled = False
    Hint = 'Adds an object of the selected system class.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 1
  end
  object btnDelCCls: TButton
    Left = 142
    Top = 233
    Width = 30
    Height = 24
    Caption = '-'
    Enabled = False
    Hint = 'Deletes the selected custom class.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 2
  end
  object labObjName: TLabel
    Left = 188
    Top = 10
    Width = 212
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = '  Object Name'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object ediObjName: TEdit
    Left = 188
    Top = 30
    Width = 212
    Height = 21
    Enabled = False
    Hint = 'The object''s name.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 3
  end
  object labObjClass: TLabel
    Left = 188
    Top = 56
    Width = 212
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = '  Class Name'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object ediObjClass: TEdit
    Left = 188
    Top = 76
    Width = 212
    Height = 21
    Enabled = False
    Hint = 'The object''s class.'
    ParentShowHint = False
    ShowHint = True
    Color = 15790320
    ReadOnly = True
    TabStop = False
    TabOrder = 4
  end
  object labUnitName: TLabel
    Left = 188
    Top = 102
    Width = 212
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = '  Unit Name'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object ediUnitName: TEdit
    Left = 188
    Top = 122
    Width = 212
    Height = 21
    Enabled = False
    Hint = 'The unit that declares the class.'
    ParentShowHint = False
    ShowHint = True
    Color = 15790320
    ReadOnly = True
    TabStop = False
    TabOrder = 5
  end
  object labSysClass: TLabel
    Left = 188
    Top = 148
    Width = 212
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = '  System Class'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object ediSysClass: TEdit
    Left = 188
    Top = 168
    Width = 212
    Height = 21
    Enabled = False
    Hint = 'The system class it is made of.'
    ParentShowHint = False
    ShowHint = True
    Color = 15790320
    ReadOnly = True
    TabStop = False
    TabOrder = 6
  end
  object labPreview: TLabel
    Left = 188
    Top = 194
    Width = 212
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = '  Preview'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object mmoPreview: TMemo
    Left = 188
    Top = 214
    Width = 212
    Height = 62
    Enabled = False
    Hint = 'How the class will be declared.'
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
    TabOrder = 7
  end
  object labSysClasses: TLabel
    Left = 416
    Top = 10
    Width = 208
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = '  System Classes'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
  object lbxSysClasses: TListBox
    Left = 416
    Top = 30
    Width = 208
    Height = 200
    Hint = 'The system classes installed with the wizard.'
    ParentShowHint = False
    ShowHint = True
    ItemHeight = 13
    TabOrder = 8
  end
  object labSClsCount: TLabel
    Left = 416
    Top = 234
    Width = 208
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = '0  System Classes'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    Layout = tlCenter
  end
end
