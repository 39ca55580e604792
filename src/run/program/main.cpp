// Entry of the model programs `vardolin` and `vardolin_cplex`: the main
// program with the run driver KjorModell. The main program ends the process
// on every path; its exit status tells how the run ended. The files the
// driver puts in place in sets are the only ones a list of renames left by
// a stopped run may name.
#include "run/driver/run_driver.hpp"
#include "run/main/main_program.hpp"
#include "util/files/commit_journal.hpp"

int main() {
  // The list of renames a stopped run left is finished only for these.
  vardolin::set_run_files(vardolin::KjorModellFiler());
  vardolin::Hovedprogram([](vardolin::KjorModellArgumenter& a) { vardolin::KjorModell(a); });
}
