// Reading a symbol document as it streams in, checking it and building its
// features.
#include "DocumentLoader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <new>
#include <string_view>
#include <unordered_set>

#include "ClosestNames.h"
#include "DocumentError.h"
#include "DocumentFormat.h"
#include "FeatureKinds.h"
#include "VORFeatureCatalog.h"
#include "VORISpecAttrAccess.h"
#include "VORKnowledge.h"

namespace {

using Value = JsonTape::Value;

// Turns the JSON reader's events into a SymbolDocument. A stack of frames follows the open objects
// and arrays and tells what each value must be; smaller values are captured whole on a tape, then
// checked and stored, and each feature is made in the container as soon as it is read. References
// and shown features may name features that come later, so they are queued, and Finish resolves
// them once the parser is done and before Result gives the document away. Problems are thrown as
// DocumentError with a JSON pointer; the load functions turn exhausted memory into one too.
std::string CodeText(HRESULT hr) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
  return buffer;
}

// Where a value lies: a chain of steps (a key or an index) from a base
// pointer, made into a JSON pointer only when a message needs it, so that
// checking a million features builds no pointer text.
struct Place {
  // Points at the step this one was made from, which must therefore outlive it; the checks keep
  // their chains on the stack.
  const Place* parent = nullptr;
  // The chain's start: the pointer `base(baseContext)` gives.
  std::string (*base)(const void*) = nullptr;
  // Handed to `base` when the text is wanted; for the reader's places it is the reader itself.
  const void* baseContext = nullptr;
  // A view, not a copy: the key's characters must stay where they are, on the tape or in a
  // literal, while the place is used.
  std::string_view key;
  std::size_t index = 0;
  bool isIndex = false;

  Place Key(std::string_view k) const { return Place{this, nullptr, nullptr, k, 0, false}; }
  Place Index(std::size_t i) const { return Place{this, nullptr, nullptr, {}, i, true}; }
  // Walks from the innermost step to the base, then writes the steps the other way round. A base
  // of "/symbols/0/features/2" with the steps "attributes", "position" and index 1 gives
  // "/symbols/0/features/2/attributes/position/1".
  std::string Pointer() const {
    std::vector<const Place*> chain;
    for (const Place* p = this; p; p = p->parent) chain.push_back(p);
    std::string pointer;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const Place& step = **it;
      if (step.base)
        pointer += step.base(step.baseContext);
      else if (step.isIndex)
        pointer += "/" + std::to_string(step.index);
      else
        pointer += "/" + JsonPointerToken(std::string(step.key));
    }
    return pointer;
  }
};

// A reference from one feature to another, kept until every feature is made.
struct Reference {
  // An offset rather than a pointer, because the texts grow while features are read and may move
  // in memory.
  std::size_t target;       // offset of the target's id in the reader's texts
  std::uint32_t source;     // ordinal of the referring feature
  std::uint16_t attribute;  // its index in the source's type
  std::int32_t item;        // index in a list, -1 for a single feature
  // Copied from the attribute's declaration; it decides how a refused reference is explained.
  bool aggregating;
};

// A shown feature, kept until every feature is made.
struct PendingShow {
  // Indices into the view's nodes and the node's showings, since both lists may move while they
  // grow.
  std::size_t node;
  std::size_t showing;
};

// Reads one document. An event takes one of two ways: while a value is being captured it goes to
// the tape, and otherwise it opens, fills or closes a frame. The methods that find a slot, check a
// key or close a container rely on the frames describing exactly what is open at that moment.
class DocumentReader final : public JsonHandler {
 public:
  explicit DocumentReader(const std::string& file) : _file(file) {
    _document = std::make_unique<SymbolDocument>(file, VORFeatureContainer::New());
    if (!_document->Container())
      throw std::bad_alloc();  // the host makes one unless memory runs out
  }

  // Gives the document away, so it is good for one call. Before Finish has run, the document still
  // lacks its references and its view.
  std::unique_ptr<SymbolDocument> Result() { return std::move(_document); }

  // --- events ---------------------------------------------------------------

  void Null() override {
    Record([&] { _tape.Null(); });
  }
  void Boolean(bool value) override {
    Record([&] { _tape.Boolean(value); });
  }
  void Number(double value) override {
    Record([&] { _tape.Number(value); });
  }
  void String(std::string_view value) override {
    Record([&] { _tape.String(value); });
  }
  void StartObject() override {
    if (_capturing)
      Captured([&] { _tape.StartObject(); });
    else
      StartContainer(false);
  }
  void StartArray() override {
    if (_capturing)
      Captured([&] { _tape.StartArray(); });
    else
      StartContainer(true);
  }
  // While capturing, an end belongs to the tape, even the one that completes the captured value;
  // no frame was opened for that value, so none is closed.
  void EndObject() override {
    if (_capturing)
      Captured([&] { _tape.End(); });
    else
      EndContainer();
  }
  void EndArray() override {
    if (_capturing)
      Captured([&] { _tape.End(); });
    else
      EndContainer();
  }
  void Key(std::string_view name) override {
    if (_capturing) {
      // The tape finds a key repeated inside a captured value and gives the pointer from that
      // value down; the frames supply the part above it.
      std::string relative;
      if (!_tape.Key(name, &relative))
        throw DocumentError(_file, CurrentPointer() + relative,
                            "the key \"" + std::string(name) + "\" is given twice in one object");
      return;
    }
    MemberKey(name);
  }

  /// After the parser: the document whole. Checks what needed all of it,
  /// writes the references and builds the view.
  void Finish();

 private:
  // The structure that is read as it streams, one role for each kind of object or array that gets
  // a frame. The top view node and its descendants share the role Node.
  enum class Role : unsigned char { Root, Symbols, Symbol, Features, View, Node, Children, Shows };
  // What a captured value is, once it is whole.
  enum class Capture : unsigned char {
    Format,
    Version,
    SymbolName,
    Feature,
    Grid,
    Scale,
    NodeName,
    Placement,
    Navigation,
    Showing
  };

  // One object or array that is open and not captured. Arrays use `count`, objects use `key` and
  // `seen`.
  struct Frame {
    Role role = Role::Root;
    bool array = false;
    // Raised as an element begins, so the element being read has the index count - 1.
    std::size_t count = 0;  // elements begun (arrays)
    std::string key;        // the member being read (objects)
    // Bit i stands for the member MemberBit numbers i. A root with "format" (bit 0) and "symbols"
    // (bit 2) read so far has 1 + 4 = 5.
    unsigned seen = 0;      // members given (objects), by bit
    std::size_t node = 0;   // the view node (Node, Children, Shows)
  };

  // An empty pointer is the document itself and is shown as "/", so that the message still names a
  // place.
  [[noreturn]] void Fail(const std::string& pointer, const std::string& problem) const {
    throw DocumentError(_file, pointer.empty() ? "/" : pointer, problem);
  }
  // A write the feature modeler could not make for want of memory.
  void CheckMemory(HRESULT hr) const {
    // Called ahead of the general test for a refusal, so that exhausted memory is not blamed on a
    // value in the document.
    if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
  }
  // The pointer text is built only when the check fails, which keeps the usual path free of string
  // work.
  void Expect(bool ok, Value value, const Place& place, const char* expected) const {
    if (!ok)
      Fail(place.Pointer(), std::string("expected ") + expected + ", found " + value.KindName());
  }

  // The pointer of the value at frame depth `depth`: the slots of frames
  // 0 .. depth-1.
  std::string PointerOf(std::size_t depth) const {
    // With frames for the root (key "symbols"), the symbols (count 1), a symbol (key "features")
    // and its features (count 3), depth 4 gives "/symbols/0/features/2", the feature being read,
    // and depth 3 gives "/symbols/0/features", the array itself.
    std::string pointer;
    for (std::size_t i = 0; i < depth && i < _frames.size(); ++i) {
      const Frame& frame = _frames[i];
      if (frame.array)
        pointer += "/" + std::to_string(frame.count - 1);
      else
        pointer += "/" + JsonPointerToken(frame.key);
    }
    return pointer;
  }
  std::string CurrentPointer() const { return PointerOf(_frames.size()); }

  template <class F>
  void Captured(F event) {
    // The event is put on the tape first; the tape is done when the value begun with the capture
    // is complete, which for an object or array is at its own end and not at a nested one.
    event();
    if (_tape.Done()) {
      _capturing = false;
      FinishCapture(_tape.Root());
    }
  }

  // A scalar: part of the value being captured, or a value of its own.
  template <class F>
  void Record(F event) {
    if (_capturing) return Captured(event);
    // Asked exactly once for each value outside a capture, because it also counts the elements of
    // an array.
    SlotKind slot = NextSlot();
    // The scalar goes on the tape even where an object or array is expected, so that the message
    // can name the kind that was found.
    _tape.Clear();
    event();
    if (slot.slot == Slot::Structure)
      Fail(CurrentPointer(),
           std::string("expected ") + slot.expected + ", found " + _tape.Root().KindName());
    _capture = slot.capture;
    FinishCapture(_tape.Root());
  }

  // Starts a captured object or array. Clearing the tape ends the life of views into the value
  // before, so whatever must last has been copied by then.
  void BeginCapture(Capture what) {
    _capturing = true;
    _capture = what;
    _tape.Clear();
  }

  // What the value that begins now in the innermost frame is.
  enum class Slot : unsigned char { Structure, Capture };
  struct SlotKind {
    Slot slot;
    Role role;        // for Structure
    Capture capture;  // for Capture
    bool array;       // for Structure: it must be an array (else an object)
    const char* expected;
  };

  // Decides from the innermost frame what the value beginning now is: a structure to follow with a
  // frame of its own, or a value to capture whole. It changes the frame's count, so it is no mere
  // query.
  SlotKind NextSlot() {
    // No frame is open yet: the value is the document itself.
    if (_frames.empty()) return {Slot::Structure, Role::Root, {}, false, "a document object"};
    Frame& frame = _frames.back();
    // Counted before anything can fail, so that a message about this element points at it and not
    // at the one before.
    if (frame.array) ++frame.count;
    switch (frame.role) {
      case Role::Root:
        if (frame.key == "format") return {Slot::Capture, {}, Capture::Format, false, nullptr};
        if (frame.key == "version") return {Slot::Capture, {}, Capture::Version, false, nullptr};
        if (frame.key == "symbols")
          return {Slot::Structure, Role::Symbols, {}, true, "an array of symbols"};
        if (frame.key == "grid") return {Slot::Capture, {}, Capture::Grid, false, nullptr};
        // MemberKey has already turned away unknown keys, so the last return of each object role
        // stands for its one remaining member: here "view", below "features", "top" and
        // "children".
        return {Slot::Structure, Role::View, {}, false, "a view object"};
      case Role::Symbols:
        return {Slot::Structure, Role::Symbol, {}, false, "a symbol object"};
      case Role::Symbol:
        if (frame.key == "name") return {Slot::Capture, {}, Capture::SymbolName, false, nullptr};
        return {Slot::Structure, Role::Features, {}, true, "an array of features"};
      case Role::Features:
        return {Slot::Capture, {}, Capture::Feature, false, nullptr};
      case Role::View:
        if (frame.key == "scale") return {Slot::Capture, {}, Capture::Scale, false, nullptr};
        return {Slot::Structure, Role::Node, {}, false, "a view node object"};
      case Role::Node:
        if (frame.key == "name") return {Slot::Capture, {}, Capture::NodeName, false, nullptr};
        if (frame.key == "placement")
          return {Slot::Capture, {}, Capture::Placement, false, nullptr};
        if (frame.key == "navigation")
          return {Slot::Capture, {}, Capture::Navigation, false, nullptr};
        if (frame.key == "shows")
          return {Slot::Structure, Role::Shows, {}, true, "an array of shown features"};
        return {Slot::Structure, Role::Children, {}, true, "an array of view nodes"};
      case Role::Children:
        return {Slot::Structure, Role::Node, {}, false, "a view node object"};
      case Role::Shows:
        return {Slot::Capture, {}, Capture::Showing, false, nullptr};
    }
    // Each role returns above; this one only gives the function a value on every path.
    return {Slot::Capture, {}, Capture::Feature, false, nullptr};
  }

  void StartContainer(bool isArray) {
    SlotKind slot = NextSlot();
    // A captured value may begin as an object or an array here; whether it is the right kind is
    // checked when it is whole.
    if (slot.slot == Slot::Capture) {
      BeginCapture(slot.capture);
      if (isArray)
        _tape.StartArray();
      else
        _tape.StartObject();
      return;
    }
    // Both kinds get this far, so the message says which of the two was expected and which was
    // found.
    if (slot.array != isArray)
      Fail(CurrentPointer(), std::string("expected ") + slot.expected + ", found " +
                                 (isArray ? "an array" : "an object"));
    Frame frame;
    frame.role = slot.role;
    frame.array = isArray;
    switch (slot.role) {
      case Role::Symbol:
        // Added as soon as the object opens, because its name and features are stored into the
        // last symbol as they arrive, in either order.
        _document->Symbols().push_back(SymbolDocument::Symbol{});
        // The number of features made so far is the ordinal of this symbol's first one. Symbols of
        // 3 and 2 features start at 0 and 3; an empty symbol shares its start with the next.
        _symbolFirstOrdinal.push_back(static_cast<std::uint32_t>(_ordinals.size()));
        break;
      case Role::View:
        _hasView = true;
        break;
      // Nodes are numbered in the order they open, so the top node is 0 and a parent has a lower
      // index than its children.
      case Role::Node: {
        std::size_t index = _view.nodes.size();
        _view.nodes.emplace_back();
        // The new frame is not pushed yet, so the innermost one is still the array or view that
        // holds this node.
        if (_frames.back().role == Role::Children) {
          // Parent and child are tied by index; a pointer to the parent would not survive the list
          // growing.
          std::size_t parent = _frames.back().node;
          _view.nodes[index].parent = parent;
          _view.nodes[parent].children.push_back(index);
        } else if (index != 0) {
          Fail(CurrentPointer(), "a view has one top node");
        }
        frame.node = index;
        break;
      }
      case Role::Children:
      case Role::Shows:
        // The array takes over the node it belongs to, so that the children and showings read
        // inside it know where to go.
        frame.node = _frames.back().node;
        break;
      default:
        break;
    }
    _frames.push_back(std::move(frame));
  }

  // Members each kind of object may have, with their bit.
  int MemberBit(Role role, std::string_view name, bool top) const {
    // A name's position is its bit number. EndContainer asks for required members by these numbers
    // ("symbols" is 2), so a changed order has to be followed there.
    static const char* const root[] = {"format", "version", "symbols", "view", "grid"};
    static const char* const symbol[] = {"name", "features"};
    static const char* const view[] = {"scale", "top"};
    static const char* const node[] = {"name", "placement", "navigation", "shows", "children"};
    const char* const* names = nullptr;
    int count = 0;
    switch (role) {
      case Role::Root:
        names = root;
        count = 5;
        break;
      case Role::Symbol:
        names = symbol;
        count = 2;
        break;
      case Role::View:
        names = view;
        count = 2;
        break;
      case Role::Node:
        names = node;
        count = 5;
        break;
      default:
        return -1;
    }
    // The top node has no placement: its member 1 is answered as unknown, which also keeps it out
    // of the names a message lists.
    for (int i = 0; i < count; ++i)
      if (name == names[i]) return role == Role::Node && top && i == 1 ? -1 : i;
    return -1;
  }

  // The members an object of `role` may have, for a message.
  std::vector<std::string> MemberNames(Role role, bool top) const {
    // The names of all roles together; MemberBit picks out those of the role asked for, so the
    // message and the check cannot disagree.
    static const char* const all[] = {"format",    "version",    "symbols", "view",
                                      "name",      "features",   "scale",   "top",
                                      "placement", "navigation", "shows",   "children"};
    std::vector<std::string> names;
    for (const char* name : all)
      if (MemberBit(role, name, top) >= 0) names.push_back(name);
    return names;
  }

  void MemberKey(std::string_view name) {
    Frame& frame = _frames.back();
    // The node index is 0 in frames that have no node too, hence the test of the role.
    const bool top = frame.role == Role::Node && frame.node == 0;
    int bit = MemberBit(frame.role, name, top);
    // Stored before the checks, so that the pointer in a failure ends with the offending key.
    frame.key = name;
    if (bit < 0)
      Fail(CurrentPointer(),
           "unknown member \"" + frame.key + "\"" +
               ClosestNames::Hint(frame.key, MemberNames(frame.role, top), "members"));
    // The frames have no tape to notice a repeated key, so the bits do; a second "features" would
    // otherwise add to the first.
    if (frame.seen & (1u << bit))
      Fail(CurrentPointer(), "the key \"" + frame.key + "\" is given twice in one object");
    frame.seen |= 1u << bit;
  }

  void Missing(const Frame& frame, int bit, const char* name) const {
    // The depth leaves out the innermost frame, so the pointer names the object that lacks the
    // member and not the last member read in it.
    if (!(frame.seen & (1u << bit)))
      Fail(PointerOf(_frames.size() - 1), std::string("the member \"") + name + "\" is missing");
  }

  // Checks that the object or array closing now has what it must have, while its frame is still
  // there to be named. Members not asked for here, such as "view", "grid", "scale" and "shows",
  // are optional.
  void EndContainer() {
    const Frame& frame = _frames.back();
    switch (frame.role) {
      case Role::Root:
        Missing(frame, 0, "format");
        Missing(frame, 1, "version");
        Missing(frame, 2, "symbols");
        break;
      case Role::Symbols:
        // Elements were counted as they began, so zero means the array was empty.
        if (frame.count == 0)
          Fail(PointerOf(_frames.size() - 1), "a document holds at least one symbol");
        break;
      case Role::Symbol:
        Missing(frame, 0, "name");
        Missing(frame, 1, "features");
        break;
      case Role::View:
        Missing(frame, 1, "top");
        break;
      case Role::Node:
        Missing(frame, 0, "name");
        break;
      default:
        break;
    }
    _frames.pop_back();
  }

  // --- whole values -----------------------------------------------------------

  std::string Text(Value value, const Place& place) const {
    Expect(value.is_string(), value, place, "a string");
    return value.text();
  }
  // A string, in place on the tape (followed by a U+0000).
  std::string_view TextView(Value value, const Place& place) const {
    // The view lies on the tape and lasts until the tape is cleared for another value; what must
    // live longer is copied.
    Expect(value.is_string(), value, place, "a string");
    return value.view();
  }

  // Looks at the whole length of the view, past where a C string would stop.
  static bool HoldsNul(std::string_view text) {
    return std::memchr(text.data(), '\0', text.size()) != nullptr;
  }
  // A text the host keeps as a C string, where a U+0000 would cut it:
  // refused, so that nothing is kept shorter than the document says.
  void Whole(std::string_view text, const Place& place, const char* what) const {
    if (HoldsNul(text))
      Fail(place.Pointer(), std::string(what) + " cannot hold the character U+0000");
  }
  // A key the host looks up as a C string: one holding U+0000 names
  // nothing it declares.
  static int AttributeIndexOf(const VORFeatureType* type, Value::Member member) {
    // The U+0000 test comes first: the lookup reads a C string, so "width" followed by U+0000 and
    // more text would be found as "width".
    return HoldsNul(member.key) ? -1 : type->AttributeIndex(member.key.data());
  }
  static bool HasParameter(const VORFeatureType* type, Value::Member member) {
    return !HoldsNul(member.key) && type->ParameterIndex(member.key.data()) >= 0;
  }

  double Number(Value value, const Place& place) const {
    Expect(value.is_number(), value, place, "a number");
    double number = value.number();
    // Infinities and NaN stop here, so the coordinates, attributes and parameters checked this way
    // are finite when they reach the host.
    if (!std::isfinite(number)) Fail(place.Pointer(), "the number is not finite");
    return number;
  }

  void OnlyMembers(Value object, const Place& place,
                   std::initializer_list<const char*> allowed) const {
    // Refuses members beyond the allowed ones but does not ask for any; a required one is fetched
    // with Member.
    for (const Value::Member& member : object.members()) {
      bool known = false;
      for (const char* name : allowed) known = known || member.key == name;
      if (!known)
        Fail(place.Key(member.key).Pointer(),
             "unknown member \"" + std::string(member.key) + "\"" +
                 ClosestNames::Hint(std::string(member.key),
                                    std::vector<std::string>(allowed.begin(), allowed.end()),
                                    "members"));
    }
  }

  Value Member(Value object, const Place& place, const char* name) const {
    Value found;
    if (!object.find(name, &found))
      Fail(place.Pointer(), std::string("the member \"") + name + "\" is missing");
    return found;
  }

  VORMathTransformation2D Placement(Value value, const Place& place) const {
    Expect(value.is_array(), value, place, "an array of 6 numbers (a, b, c, d, tx, ty)");
    if (value.size() != 6)
      Fail(place.Pointer(),
           "a placement has 6 numbers (a, b, c, d, tx, ty), found " + std::to_string(value.size()));
    // Filled completely, since any other size was refused above.
    double c[6];
    std::size_t i = 0;
    for (Value number : value.elements()) {
      c[i] = Number(number, place.Index(i));
      ++i;
    }
    return VORMathTransformation2D(c);
  }

  std::string_view ReferenceId(Value value, const Place& place) const {
    Expect(value.is_object(), value, place, "a reference {\"ref\": \"<feature id>\"}");
    // Extra members are refused first, so a misspelt "ref" is reported as an unknown member with a
    // hint rather than as missing.
    OnlyMembers(value, place, {"ref"});
    Place at = place.Key("ref");
    std::string_view id = TextView(Member(value, place, "ref"), at);
    if (id.empty()) Fail(at.Pointer(), "a reference names a feature id, found an empty string");
    Whole(id, at, "a feature id");
    // Still a view into the tape: callers copy it before the next value is captured.
    return id;
  }
  // A reference kept until every feature is made, its id in _referenceIds.
  void AddReference(std::string_view id, std::uint32_t ordinal, std::uint16_t attribute,
                    std::int32_t item, bool aggregating) {
    // The size before appending is where the new id begins. Starting empty, "r1" gets the offset 0
    // and takes three characters with its terminator, so the next id begins at 3.
    _references.push_back(Reference{_referenceIds.size(), ordinal, attribute, item, aggregating});
    _referenceIds.append(id.data(), id.size());
    _referenceIds += '\0';
  }
  std::string TargetOf(const Reference& reference) const {
    // Reads up to the terminator, which gives the whole id because ReferenceId refused ids with a
    // U+0000 inside.
    return std::string(_referenceIds.data() + reference.target);
  }

  // What a message says a version is: the number, the text or its kind.
  static std::string Shown(Value value) {
    if (value.is_number()) {
      char text[32];
      // Seventeen digits tell any two doubles apart, so a version just off 1 is not shown as 1,
      // while 2 is still shown as "2".
      std::snprintf(text, sizeof text, "%.17g", value.number());
      return text;
    }
    if (value.is_string()) return "\"" + value.text() + "\"";
    return value.KindName();
  }

  // Checks and stores a value that is complete on the tape, by what the slot said it was. The
  // innermost frame is the one that holds the value, so `frame.node` is the node that node members
  // and showings go to.
  void FinishCapture(Value value) {
    // The frames do not change while a value is captured: its pointer is
    // theirs.
    Place place;
    // Only the means to get the pointer are kept here; its text is made if some check fails.
    place.base = [](const void* reader) {
      return static_cast<const DocumentReader*>(reader)->CurrentPointer();
    };
    place.baseContext = this;
    Frame& frame = _frames.back();
    switch (_capture) {
      case Capture::Format: {
        std::string format = Text(value, place);
        if (format != DocumentFormat::kFormatName)
          Fail(place.Pointer(), "expected \"" + std::string(DocumentFormat::kFormatName) +
                                    "\", found \"" + format + "\"");
        break;
      }
      case Capture::Version:
        // A number, as JSON has it: 1.0 is the version 1.
        if (!value.is_number() || value.number() != DocumentFormat::kVersion)
          Fail(place.Pointer(), "this tool reads version " +
                                    std::to_string(DocumentFormat::kVersion) +
                                    " documents, found " + Shown(value));
        break;
      case Capture::SymbolName:
        _document->Symbols().back().name = Text(value, place);
        break;
      case Capture::Feature:
        AddFeature(value, place);
        break;
      case Capture::Grid: {
        Expect(value.is_object(), value, place, "an object {\"spacing\": number}");
        OnlyMembers(value, place, {"spacing"});
        Place at = place.Key("spacing");
        double spacing = Number(Member(value, place, "spacing"), at);
        // Zero and negative spacings fail this test; a NaN was refused by Number already.
        if (!(spacing > 0))
          Fail(at.Pointer(), "a grid's spacing is above zero, found " + PlainNumber(spacing));
        _document->SetGrid(DocumentGrid{spacing});
        break;
      }
      case Capture::Scale:
        _view.scale = Number(value, place);
        break;
      case Capture::NodeName:
        _view.nodes[frame.node].name = Text(value, place);
        // Checked after it is stored, which is harmless to the result: a failure ends the load and
        // the view is never built.
        Whole(_view.nodes[frame.node].name, place, "a view node name");
        break;
      case Capture::Placement:
        _view.nodes[frame.node].placement = Placement(value, place);
        break;
      case Capture::Navigation: {
        Expect(value.is_object(), value, place, "an object {\"location\": [x, y]}");
        OnlyMembers(value, place, {"location"});
        Value location = Member(value, place, "location");
        Place at = place.Key("location");
        // The size is tested along with the kind, so the next loop fills both coordinates and no
        // more.
        Expect(location.is_array() && location.size() == 2, location, at, "a location [x, y]");
        double xy[2];
        std::size_t i = 0;
        for (Value number : location.elements()) {
          xy[i] = Number(number, at.Index(i));
          ++i;
        }
        ViewNodeDescription& node = _view.nodes[frame.node];
        // Having the member is what makes the node a navigation instance; there is no separate
        // flag in the document.
        node.isNavigationInstance = true;
        node.location = VORMathPoint2D(xy[0], xy[1]);
        break;
      }
      case Capture::Showing: {
        Expect(value.is_object(), value, place, "{\"feature\": <reference>, \"placement\": [...]}");
        OnlyMembers(value, place, {"feature", "placement"});
        ViewShowing showing;
        showing.featureId =
            std::string(ReferenceId(Member(value, place, "feature"), place.Key("feature")));
        // The set spans all nodes, so a feature may be shown once in the whole view, not once in
        // each node.
        if (!_shown.insert(showing.featureId).second)
          Fail(place.Key("feature").Key("ref").Pointer(),
               "feature \"" + showing.featureId + "\" is shown in the view twice");
        Value placement;
        // Without the member the showing keeps the placement it was constructed with.
        if (value.find("placement", &placement))
          showing.placement = Placement(placement, place.Key("placement"));
        ViewNodeDescription& node = _view.nodes[frame.node];
        // Taken before the showing is appended: the present size is the index it is about to get.
        _shows.push_back(PendingShow{frame.node, node.showings.size()});
        node.showings.push_back(std::move(showing));
        break;
      }
    }
  }

  // --- features ---------------------------------------------------------------

  // The near type names and the list of them, for an unknown type.
  static std::string TypeHint(const std::string& name) {
    std::vector<std::string> names;
    for (const VORFeatureType* type : VORFeatureCatalog::All()) names.push_back(type->Name());
    return ClosestNames::Hint(name, names, "types");
  }

  // What the reader needs of a feature type, found once for each type a
  // document uses, so that a million features ask the catalog a few times.
  struct TypeFacts {
    const VORFeatureType* type;
    bool hasVertices;  // drawn from the feature's "vertices" member
  };

  // A short search through the types met so far comes before the catalog. The pointer returned
  // stays good while more types are added, because a deque does not move its elements when it
  // grows at the end.
  const TypeFacts* FindType(std::string_view name) {
    for (const TypeFacts& facts : _typesSeen)
      if (facts.type->Name() == name) return &facts;
    // The catalog looks names up as C strings: one holding U+0000 is none of its.
    const VORFeatureType* type = HoldsNul(name) ? nullptr : VORFeatureCatalog::Find(name.data());
    if (!type) return nullptr;
    _typesSeen.push_back(TypeFacts{type, DocumentFormat::HasVertices(type->Name())});
    return &_typesSeen.back();
  }

  // Works in two halves: everything that can be checked without the feature is checked first, and
  // only then is the feature made and its values written. The second half therefore uses values
  // and attribute indices without testing them again.
  void AddFeature(Value feature, const Place& place) {
    Expect(feature.is_object(), feature, place, "a feature object");
    // The members, each known by its name.
    Value idValue, typeValue, attributes, parameters, vertexList;
    bool hasId = false, hasType = false, hasAttributes = false, hasParameters = false,
         hasVertices = false;
    // The members are gathered before any is examined, so their order in the document does not
    // matter; "attributes" may stand before the "type" needed to check them.
    for (const Value::Member& member : feature.members()) {
      const std::string_view key = member.key;
      if (key == "id") {
        idValue = member.value();
        hasId = true;
      } else if (key == "type") {
        typeValue = member.value();
        hasType = true;
      } else if (key == "attributes") {
        attributes = member.value();
        hasAttributes = true;
      } else if (key == "parameters") {
        parameters = member.value();
        hasParameters = true;
      } else if (key == "vertices") {
        vertexList = member.value();
        hasVertices = true;
      } else {
        Fail(place.Key(key).Pointer(),
             "unknown member \"" + std::string(key) + "\"" +
                 ClosestNames::Hint(std::string(key),
                                    {"id", "type", "attributes", "parameters", "vertices"},
                                    "members"));
      }
    }
    Place idPlace = place.Key("id");
    if (!hasId) Fail(place.Pointer(), "the member \"id\" is missing");
    const std::string_view id = TextView(idValue, idPlace);
    if (id.empty()) Fail(idPlace.Pointer(), "a feature id is not empty");
    Whole(id, idPlace, "a feature id");
    Place typePlace = place.Key("type");
    if (!hasType) Fail(place.Pointer(), "the member \"type\" is missing");
    const std::string_view typeName = TextView(typeValue, typePlace);
    const TypeFacts* facts = FindType(typeName);
    if (!facts)
      Fail(typePlace.Pointer(), "unknown feature type \"" + std::string(typeName) + "\"" +
                                    TypeHint(std::string(typeName)));
    const VORFeatureType* type = facts->type;

    // Must come before the feature is added to the ordinals, because the references queued in it
    // use the next free ordinal as their source.
    if (hasAttributes) CheckAttributes(attributes, place.Key("attributes"), *facts);
    if (hasParameters) {
      Place at = place.Key("parameters");
      Expect(parameters.is_object(), parameters, at, "an object of knowledge parameters");
      for (const Value::Member& member : parameters.members()) {
        // A type without parameters is answered with "it has none" instead of an empty list of
        // names.
        if (!HasParameter(type, member)) {
          std::vector<std::string> names;
          for (const VORParameterDeclaration& parameter : type->Parameters())
            names.push_back(parameter.name);
          Fail(at.Key(member.key).Pointer(),
               "feature type " + type->Name() + " has no knowledge parameter \"" +
                   std::string(member.key) + "\"" +
                   (names.empty()
                        ? std::string(": it has none")
                        : ClosestNames::Hint(std::string(member.key), names, "its parameters")));
        }
        // Called for its checks alone; the number is read again when the parameter is written.
        Number(member.value(), at.Key(member.key));
      }
    }
    // Shared by all features to save allocations, so what the last one left has to go.
    _vertices.clear();
    if (hasVertices) {
      Place at = place.Key("vertices");
      if (!facts->hasVertices)
        Fail(at.Pointer(), "features of type " + type->Name() + " have no vertices");
      Expect(vertexList.is_array(), vertexList, at, "an array of [x, y] vertices");
      std::size_t i = 0;
      for (Value vertex : vertexList.elements()) {
        Place vertexPlace = at.Index(i++);
        Expect(vertex.is_array(), vertex, vertexPlace, "a vertex [x, y]");
        // Exactly two numbers each, since the pairs are stored flat: [[0, 0], [5, 2]] becomes 0,
        // 0, 5, 2, and one odd vertex would shift all that follow.
        if (vertex.size() != 2)
          Fail(vertexPlace.Pointer(),
               "a vertex has 2 numbers, found " + std::to_string(vertex.size()));
        std::size_t k = 0;
        for (Value number : vertex.elements())
          _vertices.push_back(Number(number, vertexPlace.Index(k++)));
      }
    }

    // Made at once; the references wait for the whole document.
    VORISpecObject_var made = VORTakeHandedOut<VORISpecObject_var>(
        _document->Container()->CreateFeature(type->Name().c_str(), idValue.c_str()));
    // No feature was made; if the container already knows the id, the cause is a duplicate, and
    // otherwise the type.
    if (!made && _document->Container()->FindFeature(idValue.c_str())) {
      // The container began empty and this reader fills it, so the feature with this id is looked
      // for among the ordinals. The search costs time only on the way to a failure.
      std::uint32_t first = 0;
      while (id != _ordinals[first]->GetFeatureId()) ++first;
      Fail(idPlace.Pointer(), "duplicate feature id \"" + std::string(id) + "\" (first given at " +
                                  FeaturePointer(first) + "/id)");
    }
    if (!made)
      Fail(place.Pointer(), "the feature modeler cannot make a feature of type " + type->Name());
    VORISpecObject* created = static_cast<VORISpecObject*>(made.GetPointer());
    // The position in this list is the feature's ordinal. The list of types grows in step with it,
    // and both are read with the same index later.
    _ordinals.push_back(created);
    _types.push_back(type);
    _document->Symbols().back().features.emplace_back(created);

    VORISpecAttrAccess_var access(created);
    if (!access) Fail(place.Pointer(), "the feature has no attribute access");
    // Writes all but the references, whose targets may not exist yet.
    if (hasAttributes) WriteAttributes(attributes, place.Key("attributes"), type, access);
    if (hasParameters) {
      Place at = place.Key("parameters");
      for (const Value::Member& member : parameters.members()) {
        VORIZulParm_var parameter = VORZul_GetParm(access, member.key.data(), 1);
        // The type declares it (checked above): only memory can be missing.
        if (!parameter) throw std::bad_alloc();
        // The parameters were checked to be numbers, so the value is read without another test.
        HRESULT hr = parameter->SetRealValue(member.value().number());
        CheckMemory(hr);
        if (hr < 0)
          Fail(at.Key(member.key).Pointer(),
               "the parameter refuses the value (" + CodeText(hr) + ")");
      }
    }
    if (hasVertices) {
      // Given also for an empty array, so "vertices": [] is passed on as no vertices rather than
      // skipped.
      HRESULT hr = SymbolDocument::SetVertices(created, _vertices);
      CheckMemory(hr);
      if (hr < 0)
        Fail(place.Key("vertices").Pointer(),
             "the feature modeler refuses the vertices (" + CodeText(hr) + ")");
    }
  }

  // Checks each attribute against its declaration, notes its index for WriteAttributes, and queues
  // references. It writes nothing to the container; a failure after references are queued ends the
  // whole load, so none is left pointing at a feature that was not made.
  void CheckAttributes(Value attributes, const Place& at, const TypeFacts& facts) {
    const VORFeatureType* type = facts.type;
    Expect(attributes.is_object(), attributes, at, "an object of attributes");
    // The ordinal this feature will have once it is made.
    const std::uint32_t ordinal = static_cast<std::uint32_t>(_ordinals.size());
    _attributeIndices.clear();
    for (const Value::Member& member : attributes.members()) {
      Place place = at.Key(member.key);
      const int index = AttributeIndexOf(type, member);
      if (index < 0) {
        std::vector<std::string> names;
        for (const VORAttributeDeclaration& attribute : type->Attributes())
          names.push_back(attribute.name);
        const std::string key(member.key);
        Fail(place.Pointer(),
             "feature type " + type->Name() + " has no attribute \"" + key + "\"" +
                 (names.empty() ? std::string(": it has none")
                                : ClosestNames::Hint(key, names, "its attributes")));
      }
      // One index for each member, references included, in the order of the document:
      // WriteAttributes walks the same members and takes the indices one by one.
      _attributeIndices.push_back(index);
      // The vertices have a member of their own, in pairs, so that a
      // document has one way to give them.
      if (facts.hasVertices && member.key == "vertices")
        Fail(place.Pointer(),
             "give the vertices as the feature's \"vertices\" member, [[x, y], ...]");
      const VORAttributeDeclaration& declaration =
          type->Attributes()[static_cast<std::size_t>(index)];
      Value value = member.value();
      const std::string& name = declaration.name;
      const std::uint16_t attribute = static_cast<std::uint16_t>(index);
      switch (declaration.kind) {
        case VORAttrKind::Real:
          Number(value, place);
          break;
        case VORAttrKind::RealList: {
          Expect(value.is_array(), value, place, "an array of numbers");
          // A size above zero is exact for numbers: with 2 declared, [1] and [1, 2, 3] are both
          // refused. Zero sets no bound.
          if (declaration.maxSize > 0 &&
              value.size() != static_cast<std::size_t>(declaration.maxSize))
            Fail(place.Pointer(), "the attribute \"" + name + "\" holds " +
                                      std::to_string(declaration.maxSize) + " numbers, found " +
                                      std::to_string(value.size()));
          std::size_t i = 0;
          for (Value number : value.elements()) Number(number, place.Index(i++));
          break;
        }
        case VORAttrKind::Boolean:
          Expect(value.is_boolean(), value, place, "true or false");
          break;
        case VORAttrKind::Component:
          // The item -1 marks a single feature, so that a message about it has no list index in
          // its pointer.
          AddReference(ReferenceId(value, place), ordinal, attribute, -1, declaration.aggregating);
          break;
        case VORAttrKind::ComponentList: {
          Expect(value.is_array(), value, place, "an array of references");
          // Here the size is an upper bound, unlike for lists of numbers: with 2 declared, one
          // reference is accepted and three are not.
          if (declaration.maxSize > 0 &&
              value.size() > static_cast<std::size_t>(declaration.maxSize))
            Fail(place.Pointer(), "the attribute \"" + name + "\" holds at most " +
                                      std::to_string(declaration.maxSize) + " features, found " +
                                      std::to_string(value.size()));
          // Counts from 0 as JSON does, since the index serves the pointer in messages.
          std::int32_t i = 0;
          for (Value item : value.elements()) {
            AddReference(ReferenceId(item, place.Index(i)), ordinal, attribute, i,
                         declaration.aggregating);
            ++i;
          }
          break;
        }
        case VORAttrKind::String:
          Whole(TextView(value, place), place, ("the attribute \"" + name + "\"").c_str());
          break;
      }
    }
  }

  void WriteAttributes(Value attributes, const Place& at, const VORFeatureType* type,
                       VORISpecAttrAccess* access) {
    // Checked already, so the index of each member is known.
    std::size_t next = 0;
    for (const Value::Member& member : attributes.members()) {
      // Taken for every member, also for those skipped just below; otherwise the indices would
      // fall out of step with the members.
      const int index = _attributeIndices[next++];
      const VORAttributeDeclaration& declaration =
          type->Attributes()[static_cast<std::size_t>(index)];
      if (declaration.kind == VORAttrKind::Component ||
          declaration.kind == VORAttrKind::ComponentList)
        continue;  // once every feature is made
      VORISpecAttrKey* key = type->Key(index);
      Value value = member.value();
      HRESULT hr = S_OK;
      switch (declaration.kind) {
        case VORAttrKind::Real:
          hr = access->WriteRealAttribute(key, value.number(), 1);
          break;
        case VORAttrKind::RealList: {
          // Emptied first, so that defaults do not remain behind the numbers written; a refusal
          // here also stops the loop.
          hr = access->ResetListAttribute(key);
          int i = 0;
          for (Value number : value.elements()) {
            if (hr < 0) break;
            // The modeler's lists count from 1: [3, 4] is written as 3 at 1 and 4 at 2.
            hr = access->WriteRealAttribute(key, number.number(), ++i);
          }
          break;
        }
        case VORAttrKind::Boolean:
          hr = access->WriteBooleanAttribute(key, value.boolean() ? 1 : 0, 0);
          break;
        case VORAttrKind::String:
          // Passed as a C string, which is whole because a U+0000 inside was refused by the check.
          hr = access->WriteStringAttribute(key, value.c_str());
          break;
        default:
          break;
      }
      CheckMemory(hr);
      if (hr < 0)
        Fail(at.Key(member.key).Pointer(),
             "the feature modeler refuses the value (" + CodeText(hr) + ")");
    }
  }

  // "/symbols/S/features/F" of feature `ordinal`.
  std::string FeaturePointer(std::uint32_t ordinal) const {
    // Finds the last symbol that starts at or before the ordinal. With starts 0, 2, 2 the ordinal
    // 2 belongs to symbol 2, as symbol 1 is empty, and its feature index is 2 - 2 = 0:
    // "/symbols/2/features/0".
    std::size_t symbol = 0;
    while (symbol + 1 < _symbolFirstOrdinal.size() && _symbolFirstOrdinal[symbol + 1] <= ordinal)
      ++symbol;
    return "/symbols/" + std::to_string(symbol) + "/features/" +
           std::to_string(ordinal - _symbolFirstOrdinal[symbol]);
  }

  // Rebuilt from ordinal, attribute and item, so that a queued reference needs no text for its
  // place while it waits.
  std::string ReferencePointer(const Reference& reference) const {
    const VORFeatureType* type = _types[reference.source];
    std::string pointer = FeaturePointer(reference.source) + "/attributes/" +
                          JsonPointerToken(type->Attributes()[reference.attribute].name);
    if (reference.item >= 0) pointer += "/" + std::to_string(reference.item);
    return pointer;
  }

  // Climbs from the node to the top, noting its position among its siblings at each level, then
  // writes the steps downwards. The first child of the top's second child is
  // "/view/top/children/1/children/0". It needs the view's nodes, so it works only until the view
  // is handed over.
  std::string NodePointer(std::size_t index) const {
    std::vector<std::string> steps;
    while (index != 0) {
      const ViewNodeDescription& node = _view.nodes[index];
      const std::vector<std::size_t>& siblings = _view.nodes[node.parent].children;
      std::size_t position = 0;
      while (siblings[position] != index) ++position;
      steps.push_back("/children/" + std::to_string(position));
      index = node.parent;
    }
    std::string pointer = "/view/top";
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) pointer += *it;
    return pointer;
  }

  void WriteReference(const Reference& reference);

  // A reference, so the name must outlive the reader; the one in Load does.
  const std::string& _file;
  std::unique_ptr<SymbolDocument> _document;
  // The innermost open object or array is last; it is empty before the document begins and after
  // it ends.
  std::vector<Frame> _frames;
  bool _capturing = false;
  Capture _capture = Capture::Feature;
  // Holds one value at a time and is used again for the next.
  JsonTape _tape;
  std::vector<double> _vertices;       // of the feature being made
  std::vector<int> _attributeIndices;  // of its attributes, in order

  std::vector<VORISpecObject*> _ordinals;     // every feature, by ordinal
  std::vector<const VORFeatureType*> _types;  // their types
  // A deque, because pointers to its elements are handed out while it grows.
  std::deque<TypeFacts> _typesSeen;           // for FindType
  // Compared with the next source, to tell whether the access below can be used again.
  VORISpecObject* _writingSource = nullptr;   // of the last reference written
  VORISpecAttrAccess_var _writingAccess;
  std::vector<std::uint32_t> _symbolFirstOrdinal;
  std::vector<Reference> _references;
  std::string _referenceIds;  // their targets, each followed by a U+0000
  bool _hasView = false;
  ViewDescription _view;
  std::vector<PendingShow> _shows;
  // The ids of the features shown so far, for refusing a second showing; emptied once the shows
  // are resolved.
  std::unordered_set<std::string> _shown;
};

// A reference names a feature of the document. An aggregating one gives its
// target a parent: one parent per feature (a feature listed twice by its
// one parent is fine) and no chain of parents coming back to its start,
// which the feature modeler refuses as it would close (it checks in time
// linear overall); a refusal is then told by the parent or the chain.
void DocumentReader::WriteReference(const Reference& reference) {
  // A pointer into the texts is fine now: every id has been added, so they no longer move.
  const char* targetId = _referenceIds.data() + reference.target;
  VORISpecObject* target = _document->Container()->FindFeature(targetId);
  if (!target)
    Fail(ReferencePointer(reference),
         "dangling reference: no feature has the id \"" + TargetOf(reference) + "\"");
  VORISpecObject* source = _ordinals[reference.source];
  // Consecutive references mostly come from one feature.
  if (_writingSource != source) {
    // A new access is taken only when the source changes, which spares a query for each item of a
    // long list.
    _writingAccess = VORISpecAttrAccess_var(source);
    _writingSource = source;
  }
  if (!_writingAccess) Fail(ReferencePointer(reference), "the feature has no attribute access");
  VORISpecAttrKey* key = _types[reference.source]->Key(reference.attribute);
  // The item's index is not passed on. References are queued in the order of the document and
  // written in that order, which is how a list's items follow one another.
  HRESULT hr = _writingAccess->WriteComponentAttribute(key, target, 0, false);
  if (hr >= 0) return;
  CheckMemory(hr);
  // Refused: told why, naming the references concerned.
  if (reference.aggregating) {
    VORISpecObject_var parent = VORTakeHandedOut<VORISpecObject_var>(target->GetParentFeature());
    if (parent && parent.GetPointer() != source) {
      // If the search finds no earlier reference, the message falls back on this reference's own
      // place.
      const Reference* first = &reference;
      // Looks for the aggregating reference to the same target that comes from its present parent,
      // so that the message can name both places. It runs only once a reference was refused.
      for (const Reference& earlier : _references)
        if (earlier.aggregating &&
            std::strcmp(_referenceIds.data() + earlier.target, targetId) == 0 &&
            _ordinals[earlier.source] == parent.GetPointer()) {
          first = &earlier;
          break;
        }
      Fail(ReferencePointer(reference),
           "feature \"" + TargetOf(reference) + "\" is already aggregated by \"" +
               parent->GetFeatureId() + "\" (at " + ReferencePointer(*first) + ")");
    }
    // A cycle: the target is the source or one of its ancestors. Told in
    // the order of aggregation, from the target down to the source and back.
    std::vector<std::string> up;  // the source, then its parents up to the target
    VORISpecObject_var at(source);
    // No chain of distinct features is longer than the number of features, so the bound ends the
    // walk even if the parents should form a ring.
    for (std::size_t steps = 0; at && steps <= _ordinals.size(); ++steps) {
      up.push_back(at->GetFeatureId());
      if (at.GetPointer() == target) break;
      at = VORTakeHandedOut<VORISpecObject_var>(at->GetParentFeature());
    }
    if (at && at.GetPointer() == target) {
      std::string text = TargetOf(reference);
      // The last entry is the target, already written, so the loop starts one before it. If A
      // aggregates B, B aggregates C and C refers to A, the climb gives C, B, A and the text is "A
      // -> B -> C -> A"; a feature referring to itself gives "A -> A".
      for (std::size_t k = up.size() - 1; k-- > 0;) text += " -> " + up[k];
      text += " -> " + TargetOf(reference);
      Fail(ReferencePointer(reference),
           "cyclic reference: the aggregation " + text + " comes back to its start");
    }
  }
  // Neither another parent nor a cycle explains it, or the reference does not aggregate: the
  // modeler's code is all there is to tell.
  Fail(ReferencePointer(reference),
       "the feature modeler refuses the reference (" + CodeText(hr) + ")");
}

// Order matters here: references are written first, then the shown features are looked up while
// the view is still in the reader, and the view is handed over last. A document without a "view"
// member gets none built.
void DocumentReader::Finish() {
  // The references, in document order, now that every feature is made.
  for (const Reference& reference : _references) WriteReference(reference);
  // The queue and its texts are released before the view is built, as they can be large; swapping
  // this with the loop above would lose the references.
  _references.clear();
  _references.shrink_to_fit();
  _referenceIds.clear();
  _referenceIds.shrink_to_fit();
  for (const PendingShow& show : _shows) {
    // Found by the two indices kept in the queue, which are valid because showings are only ever
    // appended.
    const ViewShowing& showing = _view.nodes[show.node].showings[show.showing];
    if (!_document->Find(showing.featureId))
      Fail(NodePointer(show.node) + "/shows/" + std::to_string(show.showing) + "/feature/ref",
           "dangling reference: no feature has the id \"" + showing.featureId + "\"");
  }
  _shown.clear();
  if (_hasView) {
    std::string problem;
    // The view is moved into the document, so its nodes cannot be used for a pointer any more; a
    // problem is told at "/view" with the text given back.
    if (!_document->BuildView(std::move(_view), &problem)) Fail("/view", problem);
  }
}

}  // namespace

std::unique_ptr<SymbolDocument> DocumentLoader::Load(JsonSource& source) {
  const std::string& file = source.Name();
  try {
    DocumentReader reader(file);
    // Drives the events; the frames and the queue are complete only when it returns, so Finish has
    // to follow it.
    JsonReader::Read(source, reader);
    reader.Finish();
    return reader.Result();
  } catch (const DocumentError&) {
    // Passed on as it is. DocumentError is itself a std::exception, so without this clause the
    // last one would wrap it and lose its place.
    throw;
  } catch (const std::bad_alloc&) {
    // Also a std::exception, hence caught before the general case. The place is empty, as no one
    // value is to blame.
    throw DocumentError(file, "", "not enough memory to load the document");
  } catch (const std::exception& error) {
    throw DocumentError(file, "", std::string("the host failed while loading: ") + error.what());
  }
}

// `file` only names the text in messages; the content comes from `text`.
std::unique_ptr<SymbolDocument> DocumentLoader::LoadText(const std::string& text,
                                                         const std::string& file) {
  std::unique_ptr<JsonSource> source;
  try {
    // Making the source happens outside Load, so running out of memory here needs its own
    // translation to the same error.
    source = JsonSource::Text(text, file);
  } catch (const std::bad_alloc&) {
    throw DocumentError(file, "", "not enough memory to load the document");
  }
  return Load(*source);
}

std::unique_ptr<SymbolDocument> DocumentLoader::LoadFile(
    const std::string& path, const std::function<void(std::size_t, std::size_t)>& progress) {
  std::unique_ptr<JsonSource> source = JsonSource::File(path);
  // An empty function means nobody wants to hear of progress, and the source is left without a
  // callback.
  if (progress) {
    std::size_t size = source->Size();
    // Captured by value, so the callback kept by the source does not depend on this function's
    // variables. The caller gets the bytes read and the size taken at the start.
    source->OnProgress([progress, size](std::size_t read) { progress(read, size); });
  }
  return Load(*source);
}
