// The registrations of one run of a module's registration table, held
// back until the whole table ran (host-internal): a query finds nothing of
// a module whose table stopped half way.
#pragma once

#include <vector>

#include "VORDictionary.h"

namespace kvr {
namespace internal {

/// While an object of this class lives on a thread, the registrations made
/// on that thread (VORFillDictionary) are kept in it instead of being
/// entered. Commit enters all of them; an object destroyed without a
/// Commit that succeeded enters none.
class RegistrationBatch {
 public:
  RegistrationBatch();
  ~RegistrationBatch();
  RegistrationBatch(const RegistrationBatch&) = delete;
  RegistrationBatch& operator=(const RegistrationBatch&) = delete;

  /// Enters every registration kept: all of them, or (std::bad_alloc
  /// thrown) none.
  void Commit();

  /// The batch of the calling thread, or null.
  static RegistrationBatch* Current();

  std::vector<VORExtensionRow> rows;        ///< class registrations
  std::vector<RegistrationRecord> records;  ///< every registration, in order

 private:
  RegistrationBatch* _outer;  // a batch the table run began inside of
};

}  // namespace internal
}  // namespace kvr
