object frmAbout: TfrmAbout
  Left = 300
  Top = 200
  BorderStyle = bsDialog
  Caption = 'À propos'
  ClientHeight = 160
  ClientWidth = 320
  OldCreateOrder = True
  object imgLogo: TImage
    Left = 8
    Top = 8
    Width = 32
    Height = 32
    Picture.Data = {
      7942BDF22106F0847762F0F3CB4D764DC7072051159A0F89F2C6DACAE344BB31
      1245FD6F84DF9AD7C5B3D076AC0E8F53A7356C88913F20F6F72DB022D24D0A96
      DAD43C1617C1A98E78129E0327371065D095864F15ADA0B846C1C0EBC5348ADC
      799ADF84}
  end
  object lblVersion: TLabel
    Left = 48
    Top = 8
    Caption = 'Version 1.3 '#8212' '#169' 2002'
  end
end
