ÿ{$DEFINE ddModel}{$IFDEF ddModel}{$UNDEF ddModel}{$IFNDEF ddModel}n{$ELSE}e{$ENDIF}{$ENDIF}{$IFDEF VER150}{$IFDEF dd_Own}o{$ENDIF}{$ENDIF}{$IFNDEF ddTrue}t{$ENDIF}{$ifdef dv_Own}{$endif}
