// Comma-joined command-line keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/argkeys/arg_keys.hpp"
#include "config/options/option_package.hpp"

namespace vardolin {
namespace {

// Looks keys up in the process-wide argument list and checks the integer taken from the item after
// a key. set_command_arguments replaces that list, so each case must set its own before asking
// HAS_ARG_KEY or ARG_KEY_INT; nothing is carried over from the case before.
TEST(ArgKeys, KeysAndIntegerValues) {
  struct Case {
    std::vector<std::string> args;
    const char* key;
    bool has;
    int value;
  } cases[] = {
      {{"hdf5", "startaar", "12"}, "HDF5", true, -1},   // any case; followed by a key, not a number
      {{"hdf5", "startaar", "12"}, "STARTAAR", true, 12},
      {{"HOUR;STARTAAR", "1990"}, "startaar", true, 1990},  // ";" separates too
      {{"a b", "HOUR"}, "HOUR", true, -1},                 // last argument: no value
      {{"HOURS"}, "HOUR", false, 0},                       // whole keys only
      {{}, "HOUR", false, 0},
  };
  for (const Case& c : cases) {
    set_command_arguments(c.args);
    EXPECT_EQ(HAS_ARG_KEY(c.key), c.has) << c.key;
    EXPECT_EQ(ARG_KEY_INT(c.key), c.value) << c.key;
  }
  // STARTAAR is the last argument, so it has no number after it: an absent key gives the first
  // default, 7, and a key without a value gives the second, 8.
  set_command_arguments({"X", "STARTAAR"});
  EXPECT_EQ(ARG_KEY_INT_DEF("MISSING", 7, 8), 7);
  EXPECT_EQ(ARG_KEY_INT_DEF("STARTAAR", 7, 8), 8);
}

TEST(ArgKeys, JoinKeepsEmptyArgumentsAndCutsAtEightyCharacters) {
  set_command_arguments({"a  ", "", "b"});
  EXPECT_EQ(JOIN_ARGS(), "a,,b");
  EXPECT_EQ(GET_ARG(3), "b");
  EXPECT_EQ(GET_ARG(4), "");
  set_command_arguments({std::string(100, 'x')});
  EXPECT_EQ(JOIN_ARGS().size(), 80u);
  bool flag = false;
  set_command_arguments({"-id"});
  MeldingAktivKommando(flag);
  EXPECT_TRUE(flag);
}

}  // namespace
}  // namespace vardolin
