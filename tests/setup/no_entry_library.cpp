// Loads like the product's library but has no registration entry.
extern "C" __attribute__((visibility("default"))) int vexlor_version() { return 1; }
