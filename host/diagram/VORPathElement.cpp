// VORPathElement: a view path as a list of (component, placement) pairs,
// each holding a reference on its component.
#include "VORPathElement.h"

#include <algorithm>

VORPathElement::VORPathElement(VORBaseUnknown* root) {
  if (root) _elements.push_back(Element{VORBaseUnknown_var(root), VORMathTransformation2D()});
}

VORPathElement::VORPathElement(const VORPathElement&) = default;
VORPathElement& VORPathElement::operator=(const VORPathElement&) = default;
VORPathElement::VORPathElement(VORPathElement&& other) noexcept = default;
VORPathElement& VORPathElement::operator=(VORPathElement&& other) noexcept = default;
VORPathElement::~VORPathElement() = default;

void VORPathElement::AddChildElement(VORBaseUnknown* component,
                                     const VORMathTransformation2D& placement) {
  if (!component) return;
  _elements.push_back(Element{VORBaseUnknown_var(component), placement});
}

VORBaseUnknown* VORPathElement::FindElement(const GUID& iid) const {
  for (const Element& element : _elements) {
    void* answer = nullptr;
    if (SUCCEEDED(element.component->QueryInterface(iid, &answer)) && answer)
      return static_cast<VORBaseUnknown*>(answer);
  }
  return nullptr;
}

// Elements are compared by identity: the caller may hold a tie or an
// extension of the component rather than the component itself.
void VORPathElement::RemoveElement(const VORBaseUnknown* component) {
  if (!component) return;
  const VORBaseUnknown* identity = VORBaseUnknown::Identity(component);
  _elements.erase(
      std::remove_if(_elements.begin(), _elements.end(),
                     [identity](const Element& element) {
                       return VORBaseUnknown::Identity(element.component.GetPointer()) == identity;
                     }),
      _elements.end());
}

VORBaseUnknown* VORPathElement::operator[](int index) const {
  if (index < 0 || index >= GetSize()) return nullptr;
  return _elements[static_cast<std::size_t>(index)].component.GetPointer();
}

VORMathTransformation2D VORPathElement::GetPlacement(int index) const {
  if (index < 0 || index >= GetSize()) return VORMathTransformation2D();
  return _elements[static_cast<std::size_t>(index)].placement;
}
