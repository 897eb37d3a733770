// The end of the registration table: linked last, its null entry closes
// the table that the module object reads.
#include "VORPelmorphModule.h"

__attribute__((used, section("kvrom"), aligned(sizeof(void*))))
VORRegistrationFunction vorKvromLast = nullptr;
