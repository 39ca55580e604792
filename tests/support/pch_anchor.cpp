// Anchor of the test programs' precompiled GoogleTest header: the header is
// built with this target's flags and reused by every test program.
