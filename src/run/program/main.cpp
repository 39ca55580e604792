// Entry of the model programs `vardolin` and `vardolin_cplex`: the main
// program with the run driver KjorModell. The main program ends the process
// on every path; its exit status tells how the run ended. The files the
// driver puts in place in sets are the only ones a list of renames left by
// a stopped run may name.
#include "run/driver/run_driver.hpp"
#include "run/main/main_program.hpp"
#include "util/files/commit_journal.hpp"

#ifdef VARDOLIN_TIE_RULE_SWITCH
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "lp/coin/coin_layers.hpp"
#endif

int main() {
#ifdef VARDOLIN_TIE_RULE_SWITCH
  // Test builds only: VARDOLIN_TIE_RULE=0 runs the whole program without the
  // LP layer's tie rule, so that a test can show what the rule decides.
  if (const char* rule = std::getenv("VARDOLIN_TIE_RULE"); rule != nullptr && std::string_view(rule) == "0") {
    vardolin::set_clp_tie_rule(false);
    std::fputs("VARDOLIN_TIE_RULE=0: the LP layer's tie rule is off\n", stderr);
  }
#endif
  // The list of renames a stopped run left is finished only for these.
  vardolin::set_run_files(vardolin::KjorModellFiler());
  vardolin::Hovedprogram([](vardolin::KjorModellArgumenter& a) { vardolin::KjorModell(a); });
}
