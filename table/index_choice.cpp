/*
 * Finds an index by its field list or by its name and returns its position in the vector passed
 * in, or nullopt. Both searches fold the two sides with the same encoding and take the first
 * match.
 */
#include "table/index_choice.h"

#include "base/case_fold.h"

namespace table {
namespace {

bool Qualifies(const engine::IndexDescription& index) {
  return !index.options.descending && !index.options.expression;
}

}  // namespace

std::optional<std::size_t> ChooseIndex(const std::vector<engine::IndexDescription>& indexes,
                                       const std::string& list, base::TextEncoding encoding) {
  const auto FoldCase = [encoding](std::string_view text) { return base::FoldCase(text, encoding); };
  const std::string wanted = FoldCase(list);
  // The exact match gets a full pass of its own, so it beats an earlier longer index: with
  // NAME;CITY at 0 and NAME at 1, the list NAME gives 1.
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    if (Qualifies(indexes[i]) && FoldCase(indexes[i].fields) == wanted) return i;
  }
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    if (!Qualifies(indexes[i])) continue;
    const std::string fields = FoldCase(indexes[i].fields);
    if (fields.size() > wanted.size() && fields.compare(0, wanted.size(), wanted) == 0 &&
        fields[wanted.size()] == ';') {
      return i;
    }
  }
  return std::nullopt;
}

std::string IndexName(const engine::IndexDescription& index) {
  return index.name.empty() ? "(primary)" : index.name;
}

std::optional<std::size_t> IndexNamed(const std::vector<engine::IndexDescription>& indexes,
                                      const std::string& name, base::TextEncoding encoding) {
  const std::string wanted = base::FoldCase(name, encoding);
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    // Comparing through IndexName lets "(PRIMARY)" find an index without a name.
    if (base::FoldCase(IndexName(indexes[i]), encoding) == wanted) return i;
  }
  return std::nullopt;
}

}  // namespace table
