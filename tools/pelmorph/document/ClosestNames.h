// ClosestNames: the names nearest to a word that names nothing, for the
// "did you mean" of a message, and the list of the names there are.
//
//   unknown command "inspct": did you mean "inspect"? (commands: inspect, render, ...)
//   unknown feature type "DifRect": did you mean "DifRectangle"? (types: DifRectangle, ...)
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ClosestNames {

/// Of `names`, at most `most` of the nearest to `word`, when they are near
/// enough to be what was meant (names equally near keep their order): the same but for
/// case, a slip of a few letters (an edit distance, a swap of two
/// neighbours counting one, of at most a quarter of the word's letters, and
/// at least one, for a word of three letters or more), or a name that
/// begins with the word (of three letters or more). Empty when none is.
std::vector<std::string> Of(const std::string& word, const std::vector<std::string>& names,
                            std::size_t most = 3);

/// What a message puts after the word it did not know: ": did you mean
/// "a" or "b"? (WHAT: every name)", or " (WHAT: every name)" when no name
/// is near; `what` says what the names are ("commands").
std::string Hint(const std::string& word, const std::vector<std::string>& names,
                 const std::string& what);
/// The same, with the names near the word taken from `candidates` (which
/// may hold other words for them, such as aliases) and `listed` in the list.
std::string Hint(const std::string& word, const std::vector<std::string>& candidates,
                 const std::vector<std::string>& listed, const std::string& what);

}  // namespace ClosestNames
