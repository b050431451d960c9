object kstInitFail: TkstInitFail
  OldCreateOrder = False
  DeepName = 'Failing Test Plugin'
  MaxInstances = 2
  OnInitialize = kstInitFailInitialize
  OnFinalize = kstInitFailFinalize
end
