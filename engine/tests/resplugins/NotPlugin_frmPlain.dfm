object frmPlain: TfrmPlain
  Caption = 'Not a plugin'
end
