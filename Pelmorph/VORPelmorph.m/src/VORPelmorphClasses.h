// Every implementation class of the registration table (VORPelmorphTable.h),
// and the tie class TIE<interface><class> of each one its row binds by a
// tie.
#pragma once

// Each row's <class>.h, listed from the table by Pelmorph/CMakeLists.txt.
#include "VORPelmorphClassHeaders.h"
#include "VORPelmorphModule.h"

#define VORDeclareTieOfRow(C, I, Binding, ...) VORDeclareTieIf##Binding(I, C)
#define VORDeclareTieIfBOA(I, C)
#define VORDeclareTieIfTIE(I, C) VORDeclareTie(ExportedByVORPelmorph, I, C);
VORPelmorphClassTable(VORDeclareTieOfRow)
#undef VORDeclareTieOfRow
#undef VORDeclareTieIfBOA
#undef VORDeclareTieIfTIE
