// CommandHandlers: the handler of each row of the command table. A
// handler checks what its features are, calls the module (or the host),
// and says what happened as a CommandResult; ScriptRunner runs it in one
// undo transaction and collects the module's reports.
#pragma once

#include "CommandResult.h"

class CommandCall;
class SymbolDocument;

namespace CommandHandlers {

// A shape's placement, fill and parameters (ShapeCommands.cpp).
CommandResult Position(SymbolDocument& document, const CommandCall& call);
CommandResult Width(SymbolDocument& document, const CommandCall& call);
CommandResult Height(SymbolDocument& document, const CommandCall& call);
CommandResult Turned(SymbolDocument& document, const CommandCall& call);
CommandResult Fill(SymbolDocument& document, const CommandCall& call);
CommandResult Unfill(SymbolDocument& document, const CommandCall& call);
CommandResult Radius(SymbolDocument& document, const CommandCall& call);
CommandResult XRadius(SymbolDocument& document, const CommandCall& call);
CommandResult YRadius(SymbolDocument& document, const CommandCall& call);
CommandResult StartAngle(SymbolDocument& document, const CommandCall& call);
CommandResult EndAngle(SymbolDocument& document, const CommandCall& call);
CommandResult CornerRadius(SymbolDocument& document, const CommandCall& call);
CommandResult ShapeData(SymbolDocument& document, const CommandCall& call);
/// A text's content and position, written through the feature modeler
/// (journaled, so one undo step takes both back).
CommandResult SetText(SymbolDocument& document, const CommandCall& call);
/// A pin's number, name, electrical type, style and hidden flag
/// (PinCommands.cpp), written through the feature modeler: one undo step.
CommandResult SetPin(SymbolDocument& document, const CommandCall& call);

// Shapes made, deleted, taken out, moved, copied, mirrored and turned
// (DrawingCommands.cpp).
CommandResult MakeRectangle(SymbolDocument& document, const CommandCall& call);
CommandResult MakeLine(SymbolDocument& document, const CommandCall& call);
CommandResult MakePolyline(SymbolDocument& document, const CommandCall& call);
CommandResult MakeArcCircle(SymbolDocument& document, const CommandCall& call);
CommandResult MakeArcEllipse(SymbolDocument& document, const CommandCall& call);
CommandResult MakePoint(SymbolDocument& document, const CommandCall& call);
CommandResult MakeText(SymbolDocument& document, const CommandCall& call);
CommandResult MakePin(SymbolDocument& document, const CommandCall& call);
CommandResult Delete(SymbolDocument& document, const CommandCall& call);
CommandResult Remove(SymbolDocument& document, const CommandCall& call);
CommandResult MoveTo(SymbolDocument& document, const CommandCall& call);
CommandResult Duplicate(SymbolDocument& document, const CommandCall& call);
CommandResult Mirror(SymbolDocument& document, const CommandCall& call);
CommandResult Turn(SymbolDocument& document, const CommandCall& call);

// What lists what: representations and sets (StructureCommands.cpp).
CommandResult AddGeometry(SymbolDocument& document, const CommandCall& call);
CommandResult AddText(SymbolDocument& document, const CommandCall& call);
CommandResult AddPicture(SymbolDocument& document, const CommandCall& call);
CommandResult SetMain(SymbolDocument& document, const CommandCall& call);
CommandResult AddComplementary(SymbolDocument& document, const CommandCall& call);
CommandResult SetCurrent(SymbolDocument& document, const CommandCall& call);
CommandResult ClearCurrent(SymbolDocument& document, const CommandCall& call);
CommandResult CloneRepresentations(SymbolDocument& document, const CommandCall& call);

// Boxes, places in the view, the history (QueryCommands.cpp).
CommandResult Box(SymbolDocument& document, const CommandCall& call);
CommandResult BoxList(SymbolDocument& document, const CommandCall& call);
CommandResult BoxRepresentation(SymbolDocument& document, const CommandCall& call);
CommandResult MatrixInView(SymbolDocument& document, const CommandCall& call);
CommandResult Undo(SymbolDocument& document, const CommandCall& call);
CommandResult Redo(SymbolDocument& document, const CommandCall& call);

}  // namespace CommandHandlers
