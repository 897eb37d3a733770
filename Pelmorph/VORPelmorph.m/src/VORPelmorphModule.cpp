// The module object, its registration table, and what each class row of
// the table makes.
#include "VORPelmorphModule.h"

#include "VORPelmorphClasses.h"

VORPelmorphClassTable(VORImplementTableRow)

// The registration table, in the order of VORPelmorphTable.h: a null
// entry, the class registrations, the interface registrations, a null
// entry. It is one array, so neither the link order of the sources
// nor link-time optimisation can move an entry; it is alone in its
// section, which .ci/check-module reads back entry by entry.
#define VORClassEntry(C, ...) &VORRegister##C,
#define VORInterfaceEntry(I) &VORRegisterInterface##I,
    static __attribute__((used, section("kvrom"))) VORRegistrationFunction vorKvrom[] = {
        nullptr,
        VORPelmorphClassTable(VORClassEntry) VORPelmorphInterfaceTable(VORInterfaceEntry) nullptr};
#undef VORClassEntry
#undef VORInterfaceEntry

constexpr std::size_t kVORKvromSlots = sizeof vorKvrom / sizeof vorKvrom[0];

static const VOROMModuleInfo kVORPelmorphModuleInfo = {&vorKvrom[0], &vorKvrom[kVORKvromSlots - 1]};
VOROMModule g_VORPelmorphModule(kVORPelmorphModuleInfo);

extern "C" ExportedByVORPelmorph int NORVALE_RKT2_INTERNAL_VORPelmorph() { return 1; }
