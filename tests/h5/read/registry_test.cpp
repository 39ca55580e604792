// Registry lists: order of entries, the parent tests of h5reg_find_in,
// removal, and closing the entries of a file.
#include "h5/read/h5_registry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin {
namespace {

// Exercises the registry lists purely in memory, with invented ids and no HDF5 file. A list is
// started by h5list_init with one node, which for groups is a placeholder with an empty name, and
// h5list_insert puts further nodes directly behind the node it is given. Lookups return an
// optional node that in turn holds a shared pointer to the record, hence the repeated
// dereferencing in the checks. Since records are shared, the tests can keep a pointer of their own
// and inspect a record after it was removed or closed.
std::shared_ptr<h5_group_entry> group(const std::string& name, hid_t parent, hid_t id) {
  auto g = std::make_shared<h5_group_entry>();
  g->name = name;
  g->parent_id = parent;
  g->group_id = id;
  return g;
}

std::vector<std::string> keys(h5_object_list<h5_column_entry>& list) {
  std::vector<std::string> out;
  for (auto& c : list.nodes) out.push_back(c->column_name);
  return out;
}

TEST(H5Registry, NewEntriesFollowTheFirstNodeNewestFirst) {
  h5_object_list<h5_group_entry> groups;
  h5list_init(groups, std::make_shared<h5_group_entry>());
  // Each insertion goes behind the same first node and pushes the earlier ones back: A, then B A,
  // then C B A.
  for (const char* name : {"A", "B", "C"}) h5list_insert(groups, groups.first(), group(name, 1, 2));
  std::vector<std::string> order;
  for (auto& g : groups.nodes) order.push_back(g->name);
  EXPECT_EQ(order, (std::vector<std::string>{"", "C", "B", "A"}));

  // A column list has no placeholder: the first column stays first.
  h5_object_list<h5_column_entry> columns;
  auto column = [](const char* n) {
    auto c = std::make_shared<h5_column_entry>();
    c->compound_name = "table";
    c->column_name = n;
    return c;
  };
  // A is a real column here, yet it takes the first position like a placeholder would. Later
  // columns are placed behind it, which gives A, C, B instead of a plain newest-first order.
  h5list_init(columns, column("A"));
  h5list_insert(columns, columns.first(), column("B"));
  h5list_insert(columns, columns.first(), column("C"));
  EXPECT_EQ(keys(columns), (std::vector<std::string>{"A", "C", "B"}));
  // The trailing blanks in the requested column name are ignored, as they are for group names.
  ASSERT_TRUE(h5reg_find_column(columns, "B  "));
  EXPECT_EQ((*h5reg_find_column(columns, "B"))->get()->column_name, "B");
  EXPECT_FALSE(h5reg_find_column(columns, "D"));
  // Kind 5 finds a column by its table name.
  EXPECT_EQ((*h5reg_find(columns, "table"))->get()->column_name, "A");
}

TEST(H5Registry, FindComparesNamesWithoutTrailingBlanks) {
  h5_object_list<h5_group_entry> groups;
  h5list_init(groups, std::make_shared<h5_group_entry>());
  h5list_insert(groups, groups.first(), group("hydro_data/VASSDRAG", 10, 11));
  struct Case {
    const char* name;
    bool found;
    bool placeholder;
  };
  // Letter case matters and trailing blanks do not. A name made up of blanks therefore equals the
  // empty name and finds the placeholder, so a caller with a blank name gets a node back, not an
  // empty optional.
  for (const Case& c : std::vector<Case>{{"hydro_data/VASSDRAG", true, false},
                                         {"hydro_data/VASSDRAG   ", true, false},
                                         {"hydro_data/vassdrag", false, false},
                                         {"", true, true},
                                         {"   ", true, true}}) {
    auto node = h5reg_find(groups, c.name);
    ASSERT_EQ(node.has_value(), c.found) << c.name;
    if (node) {
      EXPECT_EQ((**node)->name.empty(), c.placeholder) << c.name;
    }
  }
}

TEST(H5Registry, FindInAppliesTheParentTestOfItsMode) {
  h5_object_list<h5_group_entry> groups;
  h5list_init(groups, std::make_shared<h5_group_entry>());
  h5list_insert(groups, groups.first(), group("G", /*parent*/ 5, /*id*/ 7));
  struct Case {
    int mode;
    hid_t id;
    bool found;
  };
  // Mode 100 ignores the id, 101 compares it with the entry's own group id (7), and 102 with its
  // parent id (5). Mode 103 finds nothing, even with the matching parent id.
  for (const Case& c : std::vector<Case>{{100, 99, true},
                                         {101, 7, true},
                                         {101, 5, false},
                                         {102, 5, true},
                                         {102, 7, false},
                                         {103, 5, false}}) {
    EXPECT_EQ(h5reg_find_in(groups, "G", c.mode, c.id).has_value(), c.found) << c.mode << " " << c.id;
  }
}

TEST(H5Registry, RemoveNeverTakesTheFirstNodeAndKeepsTheRecordAlive) {
  h5_object_list<h5_group_entry> groups;
  h5list_init(groups, std::make_shared<h5_group_entry>());
  // This second reference keeps the record alive once its node is gone.
  auto kept = group("A", 1, 2);
  h5list_insert(groups, groups.first(), kept);
  std::optional<h5_object_list<h5_group_entry>::node> first = groups.first();
  // Asking to remove the first node does nothing: both nodes remain. Insertion relies on that node
  // as its anchor.
  h5reg_remove(groups, first);
  EXPECT_EQ(groups.size(), 2u);
  auto node = h5reg_find(groups, "A");
  // The optional is passed by reference and comes back empty, so the caller is not left with an
  // iterator to an erased node.
  h5reg_remove(groups, node);
  EXPECT_FALSE(node.has_value());
  EXPECT_EQ(groups.size(), 1u);
  EXPECT_EQ(kept->name, "A");  // the record outlives its node
}

TEST(H5Registry, NextWalksTheLinksToTheLastNodeAndStopsThere) {
  h5_object_list<h5_group_entry> groups;
  h5list_init(groups, std::make_shared<h5_group_entry>());
  for (const char* name : {"A", "B", "C"}) h5list_insert(groups, groups.first(), group(name, 1, 2));
  // A node without a payload is still a link of the walk.
  h5list_insert(groups, groups.first(), std::shared_ptr<h5_group_entry>());
  // Starts again from the first node on each call, so it can be repeated after a removal. The
  // payload is tested before its name is read, because a node may hold a null pointer.
  auto walk = [&groups] {
    std::vector<std::string> seen;
    std::optional<h5_object_list<h5_group_entry>::node> n = groups.first();
    while (n) {
      seen.push_back(*n.value() ? (*n.value())->name : "(none)");
      n = h5list_next(groups, *n);
    }
    return seen;
  };
  EXPECT_EQ(walk(), (std::vector<std::string>{"", "(none)", "C", "B", "A"}));
  auto b = h5reg_find(groups, "B");
  // Removing a middle node must join its neighbours: C is now followed directly by A.
  h5reg_remove(groups, b);
  EXPECT_EQ(walk(), (std::vector<std::string>{"", "(none)", "C", "A"}));
  // The end position and the last node have no successor.
  EXPECT_FALSE(h5list_next(groups, groups.end()));
  // The node before the end position is the last one, A, which has no successor either.
  EXPECT_FALSE(h5list_next(groups, std::prev(groups.end())));
  h5_object_list<h5_group_entry> empty;
  // On an empty list, passing first() must also give no successor instead of failing.
  EXPECT_FALSE(h5list_next(empty, empty.first()));
}

TEST(H5Registry, ClosingEntriesFreesArraysAndSkipsCallsAfterAFailure) {
  h5_object_list<h5_dataset_entry> datasets;
  h5list_init(datasets, std::make_shared<h5_dataset_entry>());
  auto ds = std::make_shared<h5_dataset_entry>();
  ds->name = "d";
  ds->open = true;
  ds->rank = 2;
  ds->extents = {3, 4};
  ds->counts = {1, 1};
  ds->starts = {0, 0};
  ds->dataset_id = 12345;  // never opened; a failing status skips the library calls
  h5list_insert(datasets, datasets.first(), ds);
  h5list_insert(datasets, datasets.first(), ds);  // inserted twice: closed once
  // A negative value stands for an earlier failure and must come through unchanged. The record is
  // still marked as closed and its arrays are emptied, so the bookkeeping does not depend on the
  // status.
  int status = -7;
  h5reg_close_entries(datasets, status);
  EXPECT_EQ(status, -7);
  EXPECT_FALSE(ds->open);
  EXPECT_TRUE(ds->extents.empty());
  EXPECT_TRUE(ds->counts.empty());

  h5_object_list<h5_compound_entry> tables;
  h5list_init(tables, std::make_shared<h5_compound_entry>());
  auto table = std::make_shared<h5_compound_entry>();
  auto col = std::make_shared<h5_column_entry>();
  col->compound_name = "t";
  col->int_values = {1, 2, 3};
  // The table's list and this test share the column record, so after closing, col shows that the
  // values inside the record were released and not merely the list that held it.
  h5list_init(table->columns, col);
  table->int_table = {1, 2};
  h5list_insert(tables, tables.first(), table);
  status = 0;
  h5reg_close_entries(tables, status);
  EXPECT_TRUE(table->columns.empty());
  EXPECT_TRUE(table->int_table.empty());
  EXPECT_TRUE(col->int_values.empty());
}

}  // namespace
}  // namespace vardolin
