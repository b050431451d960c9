object A: TA
  inline B: TB [1]
    object C: TC
      L = ((1 (2 (3))))
    end
  end
end
