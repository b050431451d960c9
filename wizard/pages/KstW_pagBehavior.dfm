object pagBehavior: TpagBehavior
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'Behavior'
  ClientHeight = 300
  ClientWidth = 640
  Color = 14800861
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Hint = 'Define how the plugin behaves: the number of instances it allows and, for development only, the allocation and string pairs of its ExtraInfo.'
  OldCreateOrder = False
  OnShow = OnFormShow
  OnCreate = OnFormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object labMaxInstances: TLabel
    Left = 12
    Top = 16
    Width = 112
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'MaxInstances  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object ediMaxInstances: TEdit
    Left = 128
    Top = 16
    Width = 60
    Height = 21
    Hint = 'The most instances of the plugin that may run at once: 1 makes it single-instance, 0 leaves the number open.'
    ParentShowHint = False
    ShowHint = True
    OnChange = ediMaxInstances_OnChange
    TabOrder = 0
  end
  object labSingleMulti: TLabel
    Left = 194
    Top = 16
    Width = 160
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = '(Multi-Instance)'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    Layout = tlCenter
    ParentFont = False
  end
  object glbAllocation: TLabel
    Left = 12
    Top = 60
    Width = 112
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'Allocation '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    Layout = tlCenter
    ParentFont = False
  end
  object labAllocNote: TLabel
    Left = 128
    Top = 60
    Width = 240
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = '(does not affect plugin at all)'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clGray
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object panAllocation: TPanel
    Left = 128
    Top = 84
    Width = 416
    Height = 21
    BevelOuter = bvNone
    ParentColor = True
    TabOrder = 1
    object radUndefined: TRadioButton
      Left = 0
      Top = 0
      Width = 104
      Height = 21
      Caption = 'paUndefined'
      Checked = True
      Hint = 'How the engine keeps the plugin loaded (informative only).'
      ParentShowHint = False
      ShowHint = True
      TabOrder = 0
      TabStop = True
      Tag = 0
    end
    object radResident: TRadioButton
      Left = 104
      Top = 0
      Width = 104
      Height = 21
      Caption = 'paResident'
      Hint = 'How the engine keeps the plugin loaded (informative only).'
      ParentShowHint = False
      ShowHint = True
      TabOrder = 1
      Tag = 1
    end
    object radTransient: TRadioButton
      Left = 208
      Top = 0
      Width = 104
      Height = 21
      Caption = 'paTransient'
      Hint = 'How the engine keeps the plugin loaded (informative only).'
      ParentShowHint = False
      ShowHint = True
      TabOrder = 2
      Tag = 2
    end
    object radMixed: TRadioButton
      Left = 312
      Top = 0
      Width = 104
      Height = 21
      Caption = 'paMixed'
      Hint = 'How the engine keeps the plugin loaded (informative only).'
      ParentShowHint = False
      ShowHint = True
      TabOrder = 3
      Tag = 3
    end
  end
  object labStrPairs: TLabel
    Left = 12
    Top = 124
    Width = 112
    Height = 21
    Alignment = taRightJustify
    AutoSize = False
    Caption = 'StrPairs  '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    Layout = tlCenter
    ParentFont = False
  end
  object mmoStrPairs: TMemo
    Left = 128
    Top = 124
    Width = 496
    Height = 140
    Hint = 'String pairs of the plugin''s ExtraInfo, one Name=Value pair per line (e.g. App.Group=Project Tools).'
    ParentShowHint = False
    ShowHint = True
    ScrollBars = ssBoth
    WordWrap = False
    TabOrder = 2
  end
end
