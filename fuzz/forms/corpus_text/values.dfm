object A: TA
  S = 0.5s
  C = 15000c
  D = 2.5d
  N = Null
  B = {0A0B}
  W = 'x'#8364
  H = $7FFF
  R = DataModule1.Table1
end
