// Entry of the model programs `vardolin` and `vardolin_cplex`: the main
// program with the run driver KjorModell. The main program ends the process
// on every path; its exit status tells how the run ended.
#include "run/driver/run_driver.hpp"
#include "run/main/main_program.hpp"

int main() {
  vardolin::Hovedprogram([](vardolin::KjorModellArgumenter& a) { vardolin::KjorModell(a); });
}
