object a: ta
  x = 1
  y = 'it''s'#13#10
  z = [a,b]
end
