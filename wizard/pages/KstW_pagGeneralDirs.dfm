object pagGeneralDirs: TpagGeneralDirs
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'General Directives'
  ClientHeight = 300
  ClientWidth = 640
  Color = 14800861
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Hint = 'Choose how the plugin is compiled and whether its methods run inside safe blocks.'#13#10'Options the current Model does not support are disabled.'
  OldCreateOrder = False
  OnShow = OnFormShow
  PixelsPerInch = 96
  TextHeight = 13
  object glbCompileMode: TLabel
    Left = 16
    Top = 12
    Width = 200
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = 'Compile Mode'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    Layout = tlCenter
  end
  object radDLLMode: TRadioButton
    Left = 24
    Top = 38
    Width = 120
    Height = 21
    Caption = 'DLLMode'
    Checked = True
    Tag = 0
    Hint = 'The plugin is a library loaded by a host application.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 0
  end
  object ediDLLModeBinExt: TEdit
    Left = 150
    Top = 38
    Width = 48
    Height = 21
    Hint = 'The binary extension in DLLMode (from the Declaration).'
    ParentShowHint = False
    ShowHint = True
    Color = 15790320
    ReadOnly = True
    TabStop = False
    TabOrder = 1
  end
  object radDualMode: TRadioButton
    Left = 24
    Top = 64
    Width = 120
    Height = 21
    Caption = 'dualMode'
    Tag = 1
    Hint = 'The plugin is compiled as a stand-alone executable that a host can also load.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 2
  end
  object ediDualModeBinExt: TEdit
    Left = 150
    Top = 64
    Width = 48
    Height = 21
    Hint = 'The binary extension in dualMode.'
    ParentShowHint = False
    ShowHint = True
    Color = 15790320
    ReadOnly = True
    TabStop = False
    Text = 'exe'
    TabOrder = 3
  end
  object glbSafeBlocks: TLabel
    Left = 16
    Top = 104
    Width = 200
    Height = 21
    Alignment = taLeftJustify
    AutoSize = False
    Caption = 'Safe Blocks'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 7554368
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    Layout = tlCenter
  end
  object cbxSafeBlocks: TCheckBox
    Left = 24
    Top = 130
    Width = 300
    Height = 21
    Caption = 'Use safe blocks'
    Hint = 'Every method of the plugin runs its body inside a safe block.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 4
  end
  object cbxExceptionsInSMR: TCheckBox
    Left = 44
    Top = 156
    Width = 300
    Height = 21
    Caption = 'Add exceptions to methods''s result '
    Enabled = False
    Hint = 'Upon an exception, its message is added to the method''s result.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 5
  end
  object cbxZeeZee: TCheckBox
    Left = 44
    Top = 182
    Width = 300
    Height = 21
    Caption = 'Include ZeeZee codes '
    Enabled = False
    Hint = 'Code markers tell where an exception came from.'
    ParentShowHint = False
    ShowHint = True
    TabOrder = 6
  end
end
