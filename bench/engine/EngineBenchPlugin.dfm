object kstBench: TkstBench
  OldCreateOrder = False
  About = 'Veltrano Kestrel v2.2.00'
  DeepName = 'Engine Benchmark Plugin'
  Version = '1.0'
  Commands = <
    item
      Name = 'Add'
      Params = <
        item
          ParamName = 'A'
          ParamType = ptInteger
        end
        item
          ParamName = 'B'
          ParamType = ptInteger
        end>
      CheckParamType = True
      CheckParamCount = True
      AllowNullInAllParams = False
      OnCommand = cmdAdd
    end>
  ExtraInfo.Allocation = paTransient
  ExtraInfo.StrPairs.Strings = (
    'App.Group=Benchmarks')
  OnInitialize = kstBenchInitialize
  OnFinalize = kstBenchFinalize
end
