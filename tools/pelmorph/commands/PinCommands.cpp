// Handlers of what a pin says and is: its number, name, electrical type,
// style and whether it is hidden. The module has no operation for them:
// they are written through the feature's attribute access, which the
// container journals, so that one undo step takes the command back.
#include "CommandHandlers.h"
#include "CommandSupport.h"
#include "FeatureAttributes.h"

using namespace CommandSupport;

namespace CommandHandlers {

CommandResult SetPin(SymbolDocument& document, const CommandCall& call) {
  VORISpecObject* pin = FeatureOf(document, call, "pin");
  std::string wrong = Needs(pin, call, FeatureKinds::IsPin(FeatureKinds::TypeOf(pin)), "a pin");
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  if (call.Given("hidden") && call.Given("shown"))
    return CommandResult::NotRun(
        "a pin is hidden or shown: --hidden and --shown together say both");
  // The command's options and the attributes they set.
  static const std::pair<const char*, const char*> kTexts[] = {
      {"number", "number"}, {"name", "name"}, {"type", "electricalType"}, {"style", "pinStyle"}};
  bool given = call.Given("hidden") || call.Given("shown");
  for (const auto& text : kTexts) given = given || call.Given(text.first);
  if (!given)
    return CommandResult::NotRun(
        "nothing to set: pin takes --number, --name, --type, --style, --hidden or --shown");

  FeatureAttributes attributes(pin);
  bool changed = false;
  for (const auto& [option, attribute] : kTexts) {
    if (!call.Given(option)) continue;
    const std::string& value = call.Word(option);
    if (attributes.Has(attribute) && attributes.Text(attribute) == value) continue;
    const HRESULT hr = attributes.SetText(attribute, value);
    if (hr < 0) {
      CommandResult result = CommandResult::Code(hr);
      result.reason = std::string("failed: the feature modeler does not store its ") + option;
      return result;
    }
    changed = true;
  }
  if (call.Given("hidden") || call.Given("shown")) {
    const bool hidden = call.Given("hidden");
    if (attributes.Flag("hidden") != hidden) {
      const HRESULT hr = attributes.SetFlag("hidden", hidden);
      if (hr < 0) {
        CommandResult result = CommandResult::Code(hr);
        result.reason = "failed: the feature modeler does not store whether it is hidden";
        return result;
      }
      changed = true;
    }
  }
  CommandResult result = CommandResult::Code(changed ? S_OK : S_FALSE);
  if (!changed) result.reason = "nothing to do: the pin is so already";
  return result;
}

}  // namespace CommandHandlers
