// The content of a feature container as text, to compare documents.
#pragma once

#include <string>
#include <vector>

class VORIContainer;

/// Every feature of `container` in its order, one line each: identifier,
/// type, parent, every attribute that holds a value (reals exactly, features
/// by identifier) and every parameter. Two dumps are equal when the two
/// containers hold the same document, as saving it would write it.
std::string DumpDocument(VORIContainer* container);

/// Undoes the steps of `container`'s history one by one, checking (with
/// EXPECT) that the document passes back through `states` (its dumps, the
/// first before the first step, then one after each step) until nothing is
/// left to undo, then redoes them all, checking the same states forwards.
void ExpectHistoryGoesThrough(VORIContainer* container, const std::vector<std::string>& states);
