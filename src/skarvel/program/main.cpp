// Entry of the program `skarvel`: hands the command line to the argument
// keys and runs the tool's main routine; the exit status tells whether the
// run succeeded.
#include "skarvel/shell/skarvel_main.hpp"

int main() { return vardolin::SkarvelHoved(); }
