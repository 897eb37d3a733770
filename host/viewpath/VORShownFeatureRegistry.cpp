// VORShownFeatureRegistry: one process-wide table of shown features.
#include "VORShownFeatureRegistry.h"

#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "VORViewNodeComponent.h"

namespace {
struct Showing {
  VORViewNodeComponent* node;  // the node removes the entry before it goes
  VORMathTransformation2D placement;
  VORBaseUnknown_var feature;  // the node's reference on the feature
};

struct Table {
  std::shared_mutex guard;
  std::unordered_map<const VORBaseUnknown*, Showing> entries;
};

// Never destroyed: nodes still alive at exit would otherwise reach a
// table already gone.
Table& TheTable() {
  static Table* table = new Table;
  return *table;
}
}  // namespace

void VORShownFeatureRegistry::Show(VORViewNodeComponent* node, VORBaseUnknown* feature,
                                   const VORMathTransformation2D& placement) {
  VORBaseUnknown_var held(feature);
  Table& table = TheTable();
  std::unique_lock<std::shared_mutex> lock(table.guard);
  auto found = table.entries.find(feature);
  if (found != table.entries.end()) {
    found->second.node = node;
    found->second.placement = placement;
    return;  // `held` goes after the lock: the entry keeps its reference
  }
  table.entries.emplace(feature, Showing{node, placement, held});
  lock.unlock();
}

void VORShownFeatureRegistry::Hide(VORBaseUnknown* feature) {
  VORBaseUnknown_var released;
  Table& table = TheTable();
  std::unique_lock<std::shared_mutex> lock(table.guard);
  auto found = table.entries.find(feature);
  if (found == table.entries.end()) return;
  released = std::move(found->second.feature);
  table.entries.erase(found);
  lock.unlock();
}

void VORShownFeatureRegistry::HideAllAt(VORViewNodeComponent* node) {
  std::vector<VORBaseUnknown_var> released;
  Table& table = TheTable();
  std::unique_lock<std::shared_mutex> lock(table.guard);
  for (auto it = table.entries.begin(); it != table.entries.end();) {
    if (it->second.node == node) {
      released.push_back(std::move(it->second.feature));
      it = table.entries.erase(it);
    } else {
      ++it;
    }
  }
  lock.unlock();
}

VORViewNodeComponent* VORShownFeatureRegistry::Find(const VORBaseUnknown* feature,
                                                    VORMathTransformation2D& placement) {
  Table& table = TheTable();
  std::shared_lock<std::shared_mutex> lock(table.guard);
  auto found = table.entries.find(feature);
  if (found == table.entries.end()) return nullptr;
  // A node whose count reached zero waits in HideAllAt for this lock: it
  // is still readable, but must not be handed out.
  if (!found->second.node->TryAddRef()) return nullptr;
  placement = found->second.placement;
  return found->second.node;
}

int VORShownFeatureRegistry::Count() {
  Table& table = TheTable();
  std::shared_lock<std::shared_mutex> lock(table.guard);
  return static_cast<int>(table.entries.size());
}
