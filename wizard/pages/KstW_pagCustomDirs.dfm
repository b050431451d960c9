object pagCustomDirs: TpagCustomDirs
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsNone
  Caption = '?'
  ClientHeight = 300
  ClientWidth = 640
  Color = 14800861
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Hint = 'Set the conditional directives that the current Model defines for itself.'
  OldCreateOrder = False
  OnShow = OnFormShow
  OnClose = OnFormClose
  PixelsPerInch = 96
  TextHeight = 13
end
