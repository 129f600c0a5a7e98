// The settings table holds together: every edit and every tab place once, each
// page setting fed by one edit and the sort field list by the one left, names
// that the command line and the settings file can tell apart.
#include "page/settings_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(SettingsTable, EachEditTabPlaceFieldAndNameStandsOnce) {
  std::set<std::size_t> edits, tabs;
  std::vector<std::string page::PageSettings::*> members;  // no order among them, so no set
  std::set<std::string> components, labels, options;
  std::set<char> short_options;
  std::size_t sort_rows = 0;
  for (const page::Setting& s : page::kSettings) {
    SCOPED_TRACE(s.option);
    EXPECT_TRUE(edits.insert(s.edit).second);
    EXPECT_TRUE(tabs.insert(s.tab).second);
    EXPECT_LT(s.edit, page::kSettings.size());
    EXPECT_LT(s.tab, page::kSettings.size());
    // The window's component names run with the edits' indexes: LE1 is index 0.
    EXPECT_EQ(s.component, "LE" + std::to_string(s.edit + 1));
    EXPECT_TRUE(components.insert(s.component).second);
    EXPECT_TRUE(labels.insert(s.label).second);
    EXPECT_TRUE(options.insert(s.option).second);
    if (s.short_option != 0) {
      EXPECT_TRUE(short_options.insert(s.short_option).second);
    }
    EXPECT_EQ(page::FindSetting(s.option), &s);
    EXPECT_EQ(&page::SettingOfEdit(s.edit), &s);
    EXPECT_EQ(page::EditsInTabOrder().at(s.tab), s.edit);
    if (s.member == nullptr) {
      ++sort_rows;
      EXPECT_EQ(s.edit, page::kSortEdit);
    } else {
      EXPECT_EQ(std::count(members.begin(), members.end(), s.member), 0);
      members.push_back(s.member);
    }
  }
  EXPECT_EQ(sort_rows, 1u);
  EXPECT_EQ(members.size(), 14u);
  EXPECT_EQ(page::FindSetting("output"), nullptr);
}

}  // namespace
