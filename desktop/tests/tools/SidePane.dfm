object SidePane: TSidePane
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'SidePane'
  ClientHeight = 240
  ClientWidth = 320
  Color = 14800861
end
