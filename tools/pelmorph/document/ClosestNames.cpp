// Names near a word, by edit distance.
#include "ClosestNames.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The optimal string alignment distance: insertions, deletions,
// substitutions and swaps of two neighbours, each one step.
std::size_t Distance(const std::string& a, const std::string& b) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::size_t> before(m + 1), last(m + 1), row(m + 1);
  for (std::size_t j = 0; j <= m; ++j) last[j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    before.swap(last);
    last.swap(row);
  }
  return last[m];
}

}  // namespace

namespace ClosestNames {

std::vector<std::string> Of(const std::string& word, const std::vector<std::string>& names,
                            std::size_t most) {
  const std::string typed = Lower(word);
  // Any name is a slip or two away from a word of one or two letters.
  const std::size_t slip = typed.size() < 3 ? 0 : std::max<std::size_t>(1, typed.size() / 4);
  struct Near {
    std::size_t distance;
    std::size_t order;
  };
  std::vector<Near> near;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string name = Lower(names[i]);
    std::size_t distance = Distance(typed, name);
    // A name the word begins is one step away, however much it adds.
    if (typed.size() >= 3 && name.size() > typed.size() &&
        name.compare(0, typed.size(), typed) == 0)
      distance = std::min<std::size_t>(distance, 1);
    if (distance <= slip) near.push_back(Near{distance, i});
  }
  std::stable_sort(near.begin(), near.end(),
                   [](const Near& a, const Near& b) { return a.distance < b.distance; });
  // Only the nearest: a name that differs in case alone, or by one slip,
  // is what was meant rather than one further off.
  std::vector<std::string> closest;
  for (const Near& found : near) {
    if (closest.size() == most || found.distance > near.front().distance) break;
    if (std::find(closest.begin(), closest.end(), names[found.order]) == closest.end())
      closest.push_back(names[found.order]);
  }
  return closest;
}

std::string Hint(const std::string& word, const std::vector<std::string>& names,
                 const std::string& what) {
  return Hint(word, names, names, what);
}

std::string Hint(const std::string& word, const std::vector<std::string>& candidates,
                 const std::vector<std::string>& listed, const std::string& what) {
  std::string hint;
  const std::vector<std::string> closest = Of(word, candidates);
  for (std::size_t i = 0; i < closest.size(); ++i)
    hint += std::string(i == 0                    ? ": did you mean \""
                        : i + 1 == closest.size() ? " or \""
                                                  : ", \"") +
            closest[i] + "\"";
  if (!hint.empty()) hint += "?";
  std::string all;
  for (const std::string& name : listed) all += (all.empty() ? "" : ", ") + name;
  return hint + " (" + what + ": " + all + ")";
}

}  // namespace ClosestNames
