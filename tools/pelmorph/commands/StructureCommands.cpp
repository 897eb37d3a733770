// Handlers of what lists what: the contents of representations and of
// representation sets, and their cloning, through the module.
#include "CommandHandlers.h"
#include "CommandSupport.h"
#include "ModuleCalls.h"
#include "ModuleRefusals.h"
#include "PelmorphModule.h"
#include "VORISpecAttrAccess.h"
#include "VORLists.h"

using namespace CommandSupport;

namespace {

using json = nlohmann::ordered_json;

// Turns structure commands into calls on the module's representation and representation set
// interfaces. Each handler finds the features its call names, checks what they are, and answers
// NotRun with a reason when a check fails or the module gives no access; past that point the
// module's result code is the answer. The enumerations pick which module call the two shared
// helpers make. Setting a text goes through attribute access instead, and cloning reads the target
// set back to report what it holds. Nothing is kept between calls.
enum class Content { Geometry, Text, Picture };

CommandResult AddContent(SymbolDocument& document, const CommandCall& call, Content content,
                         const char* parameter) {
  VORISpecObject* representation = FeatureOf(document, call, "representation");
  VORISpecObject* item = FeatureOf(document, call, parameter);
  // The check answers with the reason as text; an empty string means the feature will do.
  std::string wrong = NeedsRepresentation(representation, call);
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  // Only geometry has its type looked at here; for texts and pictures the module's own code is the
  // answer.
  if (content == Content::Geometry && !FeatureKinds::IsShape(FeatureKinds::TypeOf(item)))
    return CommandResult::NotRun(FeatureKinds::Named(item) + "; add-geometry adds a 2D shape");
  auto access = ModuleCalls::Representation(representation);
  if (!access)
    return CommandResult::NotRun("the module gives no representation access for " +
                                 FeatureKinds::Named(representation));
  // Read before the add, so that a refusal is explained by the parent the item had when the
  // command came in.
  VORISpecObject_var parent = VORTakeHandedOut<VORISpecObject_var>(item->GetParentFeature());
  CommandResult result;
  switch (content) {
    case Content::Geometry:
      result = CommandResult::Code(access->AddGeometry(item));
      break;
    case Content::Text:
      result = CommandResult::Code(access->AddText(item));
      break;
    default:
      result = CommandResult::Code(access->AddPicture(item));
  }
  // The feature modeler keeps a feature in one parent.
  if (result.code < 0 && parent && parent.GetPointer() != representation)
    return CommandResult::Refused(result.code, ModuleRefusals::ListedElsewhere(item, parent));
  // A refused item without a parent, or one already in this representation, keeps the module's
  // bare code, since no other parent explains it.
  return result;
}

// Main and Complementary each have a module call; Current and NoCurrent share one and differ only
// in whether a representation is passed.
enum class SetChange { Main, Complementary, Current, NoCurrent };

CommandResult ChangeSet(SymbolDocument& document, const CommandCall& call, SetChange change) {
  VORISpecObject* set = FeatureOf(document, call, "set");
  std::string wrong = Needs(set, call, FeatureKinds::IsRepresentationSet(FeatureKinds::TypeOf(set)),
                            "a representation set");
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  // Clearing the current representation takes no "representation" parameter, so none is looked up
  // or checked for it.
  VORISpecObject* representation =
      change == SetChange::NoCurrent ? nullptr : FeatureOf(document, call, "representation");
  if (change != SetChange::NoCurrent) {
    wrong = NeedsRepresentation(representation, call);
    if (!wrong.empty()) return CommandResult::NotRun(wrong);
  }
  auto access = ModuleCalls::RepresentationSet(set);
  if (!access)
    return CommandResult::NotRun("the module gives no set access for " + FeatureKinds::Named(set));
  // For NoCurrent this handle is made from null, and the default branch below hands it to
  // SetCurrentRepresentation: clearing is setting no representation.
  VORBaseUnknown_var value(representation);
  switch (change) {
    case SetChange::Main:
      return CommandResult::Code(access->SetRepresentation(value));
    case SetChange::Complementary:
      return CommandResult::Code(access->AddComplementaryRepresentation(value));
    default:
      return CommandResult::Code(access->SetCurrentRepresentation(value));
  }
}

}  // namespace

namespace CommandHandlers {

CommandResult AddGeometry(SymbolDocument& document, const CommandCall& call) {
  return AddContent(document, call, Content::Geometry, "shape");
}

CommandResult SetText(SymbolDocument& document, const CommandCall& call) {
  VORISpecObject* text = FeatureOf(document, call, "text");
  std::string wrong = Needs(text, call, FeatureKinds::IsText(FeatureKinds::TypeOf(text)), "a text");
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  // Empty content is refused before any attribute is written, so the text keeps what it said.
  const std::string& content = call.Word("content");
  if (content.empty()) return CommandResult::NotRun("a text needs content");
  VORISpecAttrAccess_var access(text);
  if (!access) return CommandResult::NotRun(FeatureKinds::Named(text) + " has no attributes");
  auto key = [&](const char* name) {
    return VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(name));
  };
  // Both keys are looked up before the first write, so that a feature lacking one of them is
  // turned away unchanged.
  VORISpecAttrKey_var said = key("text"), position = key("position");
  if (!said || !position)
    return CommandResult::NotRun(FeatureKinds::Named(text) + " has no text or position");
  // The position is a list of two reals, written whole (x at 1, y at 2).
  HRESULT hr = access->WriteStringAttribute(said, content.c_str());
  // Each step runs only while the ones before it succeeded, so `hr` ends as the code of the first
  // failure. The list is emptied first, so that it holds just the two numbers written after it.
  if (hr >= 0) hr = access->ResetListAttribute(position);
  if (hr >= 0) hr = access->WriteRealAttribute(position, call.Number("x"), 1);
  if (hr >= 0) hr = access->WriteRealAttribute(position, call.Number("y"), 2);
  CommandResult result = CommandResult::Code(hr);
  if (hr < 0) result.reason = "the feature modeler did not store the text";
  return result;
}

CommandResult AddText(SymbolDocument& document, const CommandCall& call) {
  return AddContent(document, call, Content::Text, "text");
}

CommandResult AddPicture(SymbolDocument& document, const CommandCall& call) {
  return AddContent(document, call, Content::Picture, "picture");
}

CommandResult SetMain(SymbolDocument& document, const CommandCall& call) {
  return ChangeSet(document, call, SetChange::Main);
}

CommandResult AddComplementary(SymbolDocument& document, const CommandCall& call) {
  return ChangeSet(document, call, SetChange::Complementary);
}

CommandResult SetCurrent(SymbolDocument& document, const CommandCall& call) {
  return ChangeSet(document, call, SetChange::Current);
}

CommandResult ClearCurrent(SymbolDocument& document, const CommandCall& call) {
  return ChangeSet(document, call, SetChange::NoCurrent);
}

CommandResult CloneRepresentations(SymbolDocument& document, const CommandCall& call) {
  VORISpecObject* source = FeatureOf(document, call, "source-set");
  VORISpecObject* target = FeatureOf(document, call, "target-set");
  // Both sets are checked before the module is called, the source first, so a command with two
  // wrong features is told about the source.
  for (VORISpecObject* set : {source, target}) {
    std::string wrong =
        Needs(set, call, FeatureKinds::IsRepresentationSet(FeatureKinds::TypeOf(set)),
              "two representation sets");
    if (!wrong.empty()) return CommandResult::NotRun(wrong);
  }
  // The cloning function is an export of the module and may be absent; that is a command not run
  // rather than a failed one.
  auto clone = PelmorphModule::CloneRepresentations();
  if (!clone)
    return CommandResult::NotRun("the module exports no DibShapeRepServices::CloneRepresentations");
  CommandResult result = CommandResult::Code(clone(source, target));
  auto targetSet = ModuleCalls::RepresentationSet(target);
  // The contents are reported only after a successful clone and when the target gives set access;
  // otherwise the result is the code alone.
  if (result.code >= 0 && targetSet) {
    VORBaseUnknown_var main = targetSet->GetRepresentation();
    std::string mainId = main ? ModuleCalls::FeatureId(main) : std::string();
    // A set without a main representation gives null in the JSON value and "-" in the text.
    result.Add("main", main ? json(mainId) : json(nullptr), main ? mainId : "-");
    VORListValVORBaseUnknown_var complementary = targetSet->GetComplementaryRepresentations();
    json ids = json::array();
    std::string text;
    // The module's list counts from 1. Two representations "a" and "b" give the text "(a, b)"; an
    // empty list gives "()" and an empty JSON array.
    for (int i = 1; i <= complementary.Size(); ++i) {
      std::string id = ModuleCalls::FeatureId(complementary[i]);
      ids.push_back(id);
      text += (text.empty() ? "" : ", ") + id;
    }
    result.Add("complementary", ids, "(" + text + ")");
  }
  return result;
}

}  // namespace CommandHandlers
