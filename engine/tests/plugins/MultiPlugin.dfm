object kstMulti: TkstMulti
  OldCreateOrder = False
  DeepName = 'Multi-instance Test Plugin'
  MaxInstances = 3
  Commands = <
    item
      Name = 'Live'
      CheckParamType = False
      CheckParamCount = True
      AllowNullInAllParams = False
      OnCommand = cmdLive
    end>
end
