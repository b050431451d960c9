// A library with resources that is not a plugin: it does not export RegisterKestrel.
extern "C" __attribute__((visibility("default"))) int NotAPlugin() { return 42; }
