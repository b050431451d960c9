// A library not built with the engine whose RegisterKestrel returns no module.
extern "C" __attribute__((visibility("default"))) void* RegisterKestrel() { return nullptr; }
