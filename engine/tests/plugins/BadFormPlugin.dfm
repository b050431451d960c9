object kstBadForm: TkstBadForm
  OldCreateOrder = False
  DeepName = 'Bad Form Test Plugin'
  OnInitialize = NoSuchHandler
end
