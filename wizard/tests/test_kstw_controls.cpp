// The wizard's own controls, linked in directly: the tree node that sorts the catalog's
// tree by the tool set's list collation.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include <algorithm>

#include <string>
#include <vector>

#include "KstQtText.h"
#include "KstStrings.h"
#include "KstTestApp.h"
#include "KstW_Controls.h"

using namespace kst;

namespace {

std::vector<std::string> Texts(const QTreeWidget& tree, QTreeWidgetItem* parent) {
  std::vector<std::string> out;
  const int n = parent ? parent->childCount() : tree.topLevelItemCount();
  for (int i = 0; i < n; ++i) out.push_back(StdStr((parent ? parent->child(i) : tree.topLevelItem(i))->text(0)));
  return out;
}

}  // namespace

// Nodes added in any order, at the top and below a group, come out as the lists sort them:
// without regard to case, punctuation before digits before letters.
TEST(KstWControls, TreeNodesSortAsTheToolSetsLists) {
  TestApp();
  QTreeWidget tree;
  tree.setColumnCount(1);
  tree.setSortingEnabled(true);
  tree.sortByColumn(0, Qt::AscendingOrder);
  struct TCase {
    std::vector<std::string> added;
    std::vector<std::string> shown;
  };
  const std::vector<TCase> cases = {
      {{"Zeta", "alpha", "Beta", "beta two"}, {"alpha", "Beta", "beta two", "Zeta"}},
      {{"tools", "2nd", "_private", "Basic"}, {"_private", "2nd", "Basic", "tools"}},
      {{"b", "A", "a", "B"}, {"A", "a", "b", "B"}},  // equal texts keep their order
  };
  for (const TCase& c : cases) {
    tree.clear();
    auto* group = new TTreeNode(&tree, QStringList{"Group"});
    for (const std::string& t : c.added) {
      new TTreeNode(&tree, QStringList{QStr(t)});
      new TTreeNode(group, QStringList{QStr(t)});
    }
    std::vector<std::string> top = c.shown;
    top.insert(std::upper_bound(top.begin(), top.end(), std::string("Group"),
                                [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; }),
               "Group");
    EXPECT_EQ(Texts(tree, nullptr), top);
    EXPECT_EQ(Texts(tree, group), c.shown);
  }
}
