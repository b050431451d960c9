// A library built with the engine that exports no RegisterKestrel.
extern "C" __attribute__((visibility("default"))) int KstTestNotAPlugin() { return 42; }
