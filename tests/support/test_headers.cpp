// The object the test programs' precompiled header is made for (tests/CMakeLists.txt): the headers
// every test program reads, parsed once for the whole build instead of once a program.
