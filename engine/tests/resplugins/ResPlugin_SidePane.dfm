object SidePane: TSidePane
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'Side '#233't'#233
  ClientHeight = 200
  ClientWidth = 120
  object labTitle: TLabel
    Left = 8
    Top = 8
    Caption = 'Title'
  end
end
