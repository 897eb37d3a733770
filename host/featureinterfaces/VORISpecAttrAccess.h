// VORISpecAttrAccess: named, typed attributes of a feature.
//
// Every call is checked against the feature type's declaration: a null or
// foreign key (one of another feature type), a wrong kind or an index
// outside the value gives an error code (E_INVALIDARG) on writes and a
// neutral value (0.0, 0, null) on reads, never an access out of bounds.
#pragma once

#include "VORISpecAttrKey.h"

class VORISpecObject;
extern ExportedByVORHost IID IID_VORISpecAttrAccess;

class ExportedByVORHost VORISpecAttrAccess : public VORBaseUnknown {
  VORDeclareInterface(VORISpecAttrAccess);

 public:
  /// Key of attribute `name` with one reference for the caller, or null
  /// when the feature type has no such attribute.
  virtual VORISpecAttrKey* LookupAttributeKey(const char* name) = 0;
  /// Whether a single-valued attribute holds a value (a list: whether it
  /// holds at least one).
  virtual bool HasAttributeValue(VORISpecAttrKey* key) = 0;
  /// Empties the attribute; reads then give null, 0 or 0.0.
  virtual HRESULT UnsetAttribute(VORISpecAttrKey* key) = 0;
  /// A real at `index`: 1 for a single real; 1..n+1 for a list (n+1
  /// appends, within the declared size).
  virtual HRESULT WriteRealAttribute(VORISpecAttrKey* key, double value, int index) = 0;
  /// A boolean, at index 0.
  virtual HRESULT WriteBooleanAttribute(VORISpecAttrKey* key, int value, int index) = 0;
  /// A feature: index 0 with `flag` false appends to a list or sets a
  /// single value; 1..n replaces an element of a list. An aggregating
  /// attribute becomes the feature's parent: a feature aggregated
  /// elsewhere is first removed from there, and one that is this feature
  /// or one of its ancestors is refused. A null feature or `flag` true is
  /// refused (UnsetAttribute empties a value). E_INVALIDARG, nothing
  /// changed, on refusal.
  virtual HRESULT WriteComponentAttribute(VORISpecAttrKey* key, VORISpecObject* feature, int index,
                                          bool flag) = 0;
  virtual double ReadRealAttribute(VORISpecAttrKey* key, int index) = 0;
  /// 1 or 0.
  virtual int ReadBooleanAttribute(VORISpecAttrKey* key, int index) = 0;
  /// The feature at `index` with one reference for the caller, or null.
  /// A single value is read at index 0 or 1, a list at 1..n.
  virtual VORISpecObject* ReadComponentAttribute(VORISpecAttrKey* key, int index) = 0;
  /// Number of values: a list's length; 1 or 0 for a single value.
  virtual int CountListAttribute(VORISpecAttrKey* key) = 0;
  /// Empties a list so that the indexed writes that follow leave exactly
  /// the values written.
  virtual HRESULT ResetListAttribute(VORISpecAttrKey* key) = 0;
  /// Text attributes (names, references of the tool).
  virtual HRESULT WriteStringAttribute(VORISpecAttrKey* key, const char* value) = 0;
  /// The text, valid until the attribute next changes; null when unset.
  virtual const char* ReadStringAttribute(VORISpecAttrKey* key) = 0;
};
VORDeclareHandle(ExportedByVORHost, VORISpecAttrAccess);
