// Loaded into korvan by the benchmark of putting drawings in place (LD_PRELOAD): fsync and
// fdatasync return at once, so that a batch's time without the sync's cost can be set beside its
// time with it.
extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }
