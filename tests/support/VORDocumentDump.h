// The content of a feature container as text, to compare documents.
#pragma once

#include <string>

class VORIContainer;

/// Every feature of `container` in its order, one line each: identifier,
/// type, parent, every attribute that holds a value (reals exactly, features
/// by identifier) and every parameter. Two dumps are equal when the two
/// containers hold the same document, as saving it would write it.
std::string DumpDocument(VORIContainer* container);
