object kstNoEngine: TkstNoEngine
  DeepName = 'Built Alone'
  Version = '0.1'
end
