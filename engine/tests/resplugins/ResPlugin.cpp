// A plugin library of the file-information tests: its module form, a side pane form, a
// version resource, icons and a menu bitmap. The reader never runs it.
extern "C" __attribute__((visibility("default"))) void* RegisterKestrel() { return nullptr; }
