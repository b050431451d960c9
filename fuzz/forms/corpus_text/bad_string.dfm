object A: TA
  S = 'open
end
