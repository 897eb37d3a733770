// Rows of the command table called from Python, and their results made into
// Python values or errors.
#include "CommandCalls.h"

#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <stdexcept>

#include "CommandTable.h"
#include "EditScript.h"
#include "FeatureObjects.h"
#include "PythonValues.h"
#include "ScriptRunner.h"
#include "VORFeatureContainer.h"

namespace py = pybind11;

namespace {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

// Asks Python's own `keyword` module, so the list of keywords is that of the running interpreter.
bool IsKeyword(const std::string& name) {
  // Kept for the life of the interpreter, never released.
  static py::handle iskeyword =
      py::object(py::module_::import("keyword").attr("iskeyword")).release();
  return iskeyword(name).cast<bool>();
}

// A table name as Python writes it: words joined by '_', a keyword with
// '_' after it.
std::string PythonName(std::string name) {
  // The hyphens go first, so the keyword test sees the finished name: "shape-data" becomes
  // "shape_data", while "from" becomes "from_".
  for (char& c : name)
    if (c == '-') c = '_';
  return IsKeyword(name) ? name + "_" : name;
}

std::string TypeName(py::handle value) {
  return py::str(py::type::handle_of(value).attr("__name__"));
}

// What a call of a method is checked against: its name in messages, and
// the features it names by object, to be checked under the lock.
struct Call {
  // A method's Python name, or the name of the property being set when the call comes from
  // SetField or RunWith.
  std::string method;
  // The id and the address of each feature given as an object, noted while the arguments are
  // converted. Execute compares the address with what the document finds under that id and does
  // not follow it, so an entry may outlive its feature.
  std::vector<std::pair<std::string, VORISpecObject*>> objects;
};

// Does not return. Scalar's Feature case relies on this: nothing follows the call there, and
// control would otherwise run on into the number cases.
[[noreturn]] void WrongType(const Call& call, const ParameterRow& parameter, const char* wanted,
                            py::handle value) {
  PythonValues::Raise(PyExc_TypeError, call.method + "(): " + PythonName(parameter.name) +
                                           " must be " + wanted + ", not " + TypeName(value));
}

// A str as the UTF-8 text a command takes. A lone surrogate has no UTF-8
// form, and a NUL would end the text where the module reads it, so that
// what came after would be lost: both are refused.
std::string Text(const Call& call, const ParameterRow& parameter, py::handle value) {
  // The length comes back separately, so a NUL inside the text does not cut it short here and is
  // still there for the search below.
  Py_ssize_t size = 0;
  const char* bytes = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
  if (!bytes) {
    // The failed conversion left its own Python error set; it is dropped so that the ValueError
    // raised next, which names the method and the parameter, takes its place.
    PyErr_Clear();
    PythonValues::Raise(PyExc_ValueError, call.method +
                                              "(): a character that has no UTF-8 form (a lone "
                                              "surrogate) in " +
                                              PythonName(parameter.name));
  }
  // The bytes belong to the str object, so they are copied, with the explicit size. Built from the
  // pointer alone, the string would end at its first NUL and the check after it would find
  // nothing.
  std::string text(bytes, static_cast<std::size_t>(size));
  if (text.find('\0') != std::string::npos)
    PythonValues::Raise(PyExc_ValueError, call.method + "(): a NUL character in " +
                                              PythonName(parameter.name) +
                                              ", which no text of a document holds");
  return text;
}

bool IsNumber(py::handle value) {
  // bool is a subclass of int in Python, so True would pass the PyLong_Check below as 1. It has to
  // be refused before that test.
  if (PyBool_Check(value.ptr()) || PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr()))
    return false;
  if (PyFloat_Check(value.ptr()) || PyLong_Check(value.ptr())) return true;
  // Other numeric types are known by their conversion slots: a type with `__float__` or
  // `__index__` counts, such as Fraction or a NumPy scalar.
  PyNumberMethods* number = Py_TYPE(value.ptr())->tp_as_number;
  return number && (number->nb_float || number->nb_index);
}

double Number(py::handle value) {
  const double number = PyFloat_AsDouble(value.ptr());
  // PyFloat_AsDouble reports failure as -1.0, which is also a valid number, so the error indicator
  // decides. An int too large for a double, such as 10**400, ends here with Python's
  // OverflowError.
  if (number == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  return number;
}

bool IsSequence(py::handle value) {
  // A str and a bytes object also pass PySequence_Check. They are left out, since "abc" given for
  // a list would otherwise be taken apart into "a", "b" and "c".
  return (PyList_Check(value.ptr()) || PyTuple_Check(value.ptr())) ||
         (PySequence_Check(value.ptr()) && !PyUnicode_Check(value.ptr()) &&
          !PyBytes_Check(value.ptr()));
}

// One value of `parameter`, as FromJson reads it.
json Scalar(Call& call, const DocumentSession& session, const ParameterRow& parameter,
            py::handle value) {
  // Each kind checks the Python type itself and raises TypeError. Whether the value is acceptable
  // to the command is left to FromJson, and whether a feature exists to Execute.
  switch (parameter.kind) {
    case ParameterKind::Feature: {
      // An id given as text is not noted in `call.objects`: there is no object to compare it with,
      // so Execute just looks it up among the call's FeatureIds.
      if (PyUnicode_Check(value.ptr())) return Text(call, parameter, value);
      std::string id;
      if (VORISpecObject* feature = FeatureObjects::FeatureOf(value, session, &id)) {
        // The command itself receives the id alone. The pair noted here lets Execute tell this
        // very feature from another one that has the same id by then.
        call.objects.emplace_back(id, feature);
        return id;
      }
      WrongType(call, parameter, "a feature or its id", value);
    }
    case ParameterKind::Number:
    case ParameterKind::Length:
      if (!IsNumber(value)) WrongType(call, parameter, "a number", value);
      return Number(value);
    case ParameterKind::Angle:
      // An angle as text goes through unparsed, unit included; a bare number is in degrees.
      if (PyUnicode_Check(value.ptr())) return Text(call, parameter, value);
      if (!IsNumber(value))
        WrongType(call, parameter, "a number of degrees or a str with its unit", value);
      return Number(value);
    case ParameterKind::Choice:
    case ParameterKind::Text:
      if (!PyUnicode_Check(value.ptr())) WrongType(call, parameter, "a str", value);
      return Text(call, parameter, value);
    case ParameterKind::Flag:
      if (!PyBool_Check(value.ptr())) WrongType(call, parameter, "True or False", value);
      return value.ptr() == Py_True;
  }
  return json();
}

// The value of `parameter` for FromJson: one value, or a list of them for
// a parameter of several (a single feature, or pairs of numbers, taken as
// well as a flat list).
json Value(Call& call, const DocumentSession& session, const ParameterRow& parameter,
           py::handle value) {
  // A parameter whose `most` is anything but 1 becomes a list, even for one value. A flag has one
  // value whatever its `most` says.
  if (parameter.most == 1 || parameter.kind == ParameterKind::Flag)
    return Scalar(call, session, parameter, value);
  json list = json::array();
  // A lone feature is wrapped, so x and [x] give the same list. The other kinds have no such
  // shorthand: a lone number falls through to the TypeError below.
  if (parameter.kind == ParameterKind::Feature && !IsSequence(value)) {
    list.push_back(Scalar(call, session, parameter, value));
    return list;
  }
  if (!IsSequence(value)) WrongType(call, parameter, "a list", value);
  for (py::handle item : py::reinterpret_borrow<py::sequence>(value)) {
    const bool numeric =
        parameter.kind == ParameterKind::Number || parameter.kind == ParameterKind::Length;
    // Points are flattened one level, so [(0, 0), (10, 5)] and [0, 0, 10, 5] both give 0, 0, 10,
    // 5, and the two forms may be mixed. A sequence nested inside a point is refused by Scalar, as
    // it is no number.
    if (numeric && IsSequence(item)) {
      // A point: its coordinates.
      for (py::handle coordinate : py::reinterpret_borrow<py::sequence>(item))
        list.push_back(Scalar(call, session, parameter, coordinate));
      continue;
    }
    list.push_back(Scalar(call, session, parameter, item));
  }
  return list;
}

// Builds the form FromJson reads. `variant` is added just for a row that has one, so a row without
// it produces no such key.
json CallObject(const CommandRow& row, json arguments) {
  json object{{"command", row.name}, {"arguments", std::move(arguments)}};
  if (row.variant) object["variant"] = row.variant;
  return object;
}

// Turns the command layer's CommandError into a Python ValueError with the same message. Callers
// do this before Execute takes the write lock, so a malformed call does not touch the document.
CommandCall FromJson(const json& object) {
  try {
    return CommandCall::FromJson(object);
  } catch (const CommandError& error) {
    PythonValues::Raise(PyExc_ValueError, error.what());
  }
}

// A value of a result, read under the lock; made into Python after it.
struct ResultValue {
  // Says which of the members below are filled and which Python value Made builds; `Other` means
  // that `data` is converted as it stands.
  enum Kind { Feature, Features, Point, Box, Matrix, Steps, Other } kind = Other;
  std::string name;
  std::vector<HandedFeature> features;
  // A point uses the first two, steps the first two as undo and redo, a box the first four as
  // xMin, yMin, xMax, yMax, and a matrix all six.
  double numbers[6] = {0, 0, 0, 0, 0, 0};
  ojson data;
};

ResultValue Read(DocumentSession& session, SymbolDocument& document,
                 const CommandResult::Value& value) {
  ResultValue read;
  read.name = value.name;
  // Copied whatever the kind turns out to be: Made falls back on it for `Other`, and AllCorners
  // and Values read the corners' coordinates from it.
  read.data = value.data;
  const ojson& data = value.data;
  // Looks the id up in the live document, which is why Read has to run under the lock. A null id,
  // or one the document does not find, is handed over as a null feature.
  auto feature = [&](const ojson& id) {
    return FeatureObjects::Hand(session,
                                id.is_string() ? document.Find(id.get<std::string>()) : nullptr);
  };
  // The name and the shape must both fit. A value with a known name but an unexpected shape stays
  // `Other` and reaches Python as plain data instead of failing in a `get`.
  if ((value.name == "id" || value.name == "from" || value.name == "main") &&
      (data.is_string() || data.is_null())) {
    read.kind = ResultValue::Feature;
    read.features.push_back(feature(data));
  } else if ((value.name == "ids" || value.name == "complementary") && data.is_array()) {
    read.kind = ResultValue::Features;
    for (const ojson& id : data) read.features.push_back(feature(id));
  } else if (value.name == "centre" && data.is_array() && data.size() == 2) {
    read.kind = ResultValue::Point;
    read.numbers[0] = data[0].get<double>();
    read.numbers[1] = data[1].get<double>();
  } else if (value.name == "matrix" && data.is_array() && data.size() == 6) {
    read.kind = ResultValue::Matrix;
    for (int i = 0; i < 6; ++i) read.numbers[i] = data[static_cast<std::size_t>(i)].get<double>();
  } else if (value.name == "steps" && data.is_object()) {
    read.kind = ResultValue::Steps;
    read.numbers[0] = data.value("undo", 0);
    // A box is known by its shape whatever its name, so this test comes after the ones that go by
    // name. All four bounds are then read, with `xMin` standing for the presence of the rest.
    read.numbers[1] = data.value("redo", 0);
  } else if (data.is_object() && data.contains("xMin")) {
    read.kind = ResultValue::Box;
    read.numbers[0] = data["xMin"].get<double>();
    read.numbers[1] = data["yMin"].get<double>();
    read.numbers[2] = data["xMax"].get<double>();
    read.numbers[3] = data["yMax"].get<double>();
  }
  return read;
}

// Converts recursively. The JSON is the ordered kind and a Python dict keeps insertion order, so
// keys come out in the order the command wrote them.
py::object JsonObject(const ojson& data) {
  switch (data.type()) {
    case ojson::value_t::null:
      return py::none();
    case ojson::value_t::boolean:
      return py::bool_(data.get<bool>());
    case ojson::value_t::number_integer:
    case ojson::value_t::number_unsigned:
      return py::int_(data.get<long long>());
    case ojson::value_t::number_float:
      return py::float_(data.get<double>());
    case ojson::value_t::string:
      return py::str(data.get<std::string>());
    case ojson::value_t::array: {
      py::list list;
      for (const ojson& item : data) list.append(JsonObject(item));
      return list;
    }
    case ojson::value_t::object: {
      py::dict dict;
      for (auto item = data.begin(); item != data.end(); ++item)
        dict[py::str(item.key())] = JsonObject(item.value());
      return dict;
    }
    default:
      return py::none();
  }
}

// Called after the lock is released, on what Read gathered. For a `Feature`, Read has pushed
// exactly one entry, which `front()` relies on.
py::object Made(const std::shared_ptr<DocumentSession>& session, const ResultValue& value) {
  switch (value.kind) {
    case ResultValue::Feature:
      return FeatureObjects::Make(session, value.features.front());
    case ResultValue::Features: {
      py::list list;
      for (const HandedFeature& feature : value.features)
        list.append(FeatureObjects::Make(session, feature));
      return list;
    }
    case ResultValue::Point:
      return PythonValues::Point(value.numbers[0], value.numbers[1]);
    case ResultValue::Box:
      return PythonValues::Box(value.numbers[0], value.numbers[1], value.numbers[2],
                               value.numbers[3]);
    case ResultValue::Matrix:
      return PythonValues::Matrix(value.numbers);
    case ResultValue::Steps:
      // The counts travelled as doubles, which hold every 32-bit int exactly, so the casts lose
      // nothing.
      return PythonValues::Steps(static_cast<int>(value.numbers[0]),
                                 static_cast<int>(value.numbers[1]));
    case ResultValue::Other:
      break;
  }
  return JsonObject(value.data);
}

// The corners "corner 1" to "corner 4" of a box, when they are all the
// values.
bool AllCorners(const std::vector<ResultValue>& values) {
  // The count, the order and the names must all match. With a fifth value beside the corners the
  // result stays a dict, under keys such as "corner_1".
  if (values.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (values[i].name != "corner " + std::to_string(i + 1) || !values[i].data.is_array() ||
        values[i].data.size() != 2)
      return false;
  return true;
}

py::object Values(const std::shared_ptr<DocumentSession>& session,
                  const std::vector<ResultValue>& values) {
  if (values.empty()) return py::none();
  if (AllCorners(values)) {
    // Starting from opposite infinities, the first corner sets all four bounds. Corners (5, 0),
    // (10, 5), (5, 10) and (0, 5) of a turned square give the upright box 0, 0, 10, 10.
    double xmin = INFINITY, ymin = INFINITY, xmax = -INFINITY, ymax = -INFINITY;
    for (const ResultValue& corner : values) {
      const double x = corner.data[0].get<double>(), y = corner.data[1].get<double>();
      xmin = std::fmin(xmin, x);
      xmax = std::fmax(xmax, x);
      ymin = std::fmin(ymin, y);
      ymax = std::fmax(ymax, y);
    }
    return PythonValues::Box(xmin, ymin, xmax, ymax);
  }
  // A single value is returned bare, without its name; from two on, the names become dict keys.
  if (values.size() == 1) return Made(session, values.front());
  py::dict dict;
  for (const ResultValue& value : values) {
    std::string name = value.name;
    for (char& c : name)
      if (c == ' ' || c == '-') c = '_';
    // Names that differ merely in ' ', '-' and '_' share a key, and the later value would replace
    // the earlier.
    dict[py::str(name)] = Made(session, value);
  }
  return dict;
}

// What the tool's reason says when S_FALSE only meant that nothing was to
// be done.
bool NothingToDo(const CommandResult& result) {
  // `rfind` with position 0 tests for a prefix. S_FALSE with any other reason counts as a failure
  // in RaiseUnlessDone.
  return result.called && result.hasCode && result.code == S_FALSE &&
         result.reason.rfind("nothing to ", 0) == 0;
}

// Raises what a result that did not succeed means; returns for one that
// did.
void RaiseUnlessDone(const std::string& text, const CommandResult& result) {
  // A command that was not called was mostly stopped by its arguments, hence the ValueError at the
  // end of this branch. The reasons are told apart by their wording, so changing those texts where
  // they are made changes the exception raised here.
  if (!result.called) {
    // pybind11 turns std::bad_alloc into Python's MemoryError.
    if (result.reason == "not enough memory") throw std::bad_alloc();
    // Where the module or the host gave nothing to call, or raised.
    if (result.reason.rfind("the module ", 0) == 0 ||
        result.reason.rfind("the container ", 0) == 0 ||
        result.reason.rfind("the operation raised ", 0) == 0)
      PythonValues::RaiseFailure(text, result);
    PythonValues::Raise(PyExc_ValueError, text + ": " + result.reason);
  }
  // S_FALSE is 1 and so passes the test for negative codes; it needs its own condition. A result
  // without a code counts as done.
  if (result.hasCode && (result.code < 0 || (result.code == S_FALSE && !NothingToDo(result))))
    PythonValues::RaiseFailure(text, result);
}

// Runs `call` on the session's document under its write lock, as `run`
// runs a line, and gives what it returned in Python; the module's reports
// of a call that succeeded are warnings `level` frames up.
py::object Execute(const std::shared_ptr<DocumentSession>& session, const CommandCall& call,
                   const Call& checked, int level = 1) {
  // Problems found under the lock are noted here and raised after the block, once the lock is
  // released.
  enum class Stop { None, Removed, Unknown, InTransaction } stop = Stop::None;
  std::string stopId;
  CommandResult result;
  std::vector<ResultValue> values;
  {
    DocumentSession::Write lock(*session);
    SymbolDocument& document = lock.Document();
    // This check comes before the one for unknown ids: a removed feature's id is usually not found
    // either, and would be reported as a mistyped id. Comparing addresses also catches an id that
    // now belongs to another feature.
    for (const auto& [id, feature] : checked.objects)
      if (document.Find(id) != feature) {
        stop = Stop::Removed;
        stopId = id;
        break;
      }
    if (stop == Stop::None)
      for (const std::string& id : call.FeatureIds())
        if (!document.Find(id)) {
          stop = Stop::Unknown;
          stopId = id;
          break;
        }
    // Moving through the history would break up the single step an open transaction stands for, so
    // such rows are refused before anything runs.
    if (stop == Stop::None && call.Row().effect == CommandEffect::History &&
        session->InTransaction())
      stop = Stop::InTransaction;
    if (stop == Stop::None) {
      result = ScriptRunner::Execute(document, call);
      // Read while still under the lock, since the ids in the result are looked up in the document
      // the command has just changed.
      for (const CommandResult::Value& value : result.values)
        values.push_back(Read(*session, document, value));
    }
  }
  switch (stop) {
    case Stop::Removed:
      PythonValues::RaiseRemoved(stopId);
    case Stop::Unknown:
      PythonValues::Raise(PyExc_ValueError,
                          checked.method + "(): no feature has the id \"" + stopId + "\"");
    case Stop::InTransaction:
      PythonValues::Raise(PyExc_RuntimeError, checked.method +
                                                  "() inside a transaction: the transaction is one "
                                                  "step, taken back by undo once it has ended");
    case Stop::None:
      break;
  }
  // Failure comes first: a call that failed raises here and gives neither warnings nor values.
  RaiseUnlessDone(call.Text(), result);
  PythonValues::WarnReports(call.Text(), result.reports, level);
  return Values(session, values);
}

// A name that is not in the table is a mistake in the program, not in the user's input, hence a
// logic_error. RowOfField does the same.
const CommandRow& RowNamed(const char* name) {
  const CommandRow* row = CommandTable::Find(name);
  if (!row) throw std::logic_error(std::string("the command table has no row \"") + name + "\"");
  return *row;
}

const CommandRow& RowOfField(const char* field) {
  // The first row in table order that sets the field is taken.
  for (const CommandRow& row : CommandTable::Rows())
    if (row.field && std::string(row.field) == field) return row;
  throw std::logic_error(std::string("no row of the command table sets \"") + field + "\"");
}

// The names of the rows the feature objects set their values with.
const char* const kFields[] = {"position", "width",   "height",     "angle",    "radius",
                               "xRadius",  "yRadius", "startAngle", "endAngle", "cornerRadius"};
const char* const kRows[] = {"fill",        "unfill",        "shape-data", "set-main",
                             "set-current", "clear-current", "pin",        "matrix-in-view"};

}  // namespace

std::string CommandCalls::MethodName(const CommandRow& row) {
  // "add-text" lists a text that exists; "add text" makes one, and keeps
  // the name its words give.
  if (!row.variant && std::string(row.name) == "add-text") return "add_existing_text";
  // Name and variant are joined before PythonName, so hyphens in either part are replaced: a row
  // "add" with variant "text" gives "add_text".
  return PythonName(row.variant ? std::string(row.name) + "_" + row.variant : row.name);
}

// Looks up each row the feature objects depend on and throws when one is gone, so a renamed row
// shows when this is called and not at the first use of a property.
void CommandCalls::CheckFields() {
  for (const char* field : kFields) RowOfField(field);
  for (const char* name : kRows) RowNamed(name);
}

py::object CommandCalls::Rows() {
  py::list rows = JsonObject(ojson(CommandTable::Describe()));
  const std::vector<CommandRow>& table = CommandTable::Rows();
  // Pairs the descriptions with the rows by position, so Describe has to list the rows in table
  // order. The index stored here is the one Run takes.
  for (std::size_t i = 0; i < table.size(); ++i) {
    py::dict row = rows[i];
    row["index"] = i;
    row["method"] = MethodName(table[i]);
    for (py::handle parameter : py::list(row["parameters"])) {
      // A borrowed reference to the dict inside `rows`, so the name added next appears in the
      // returned list.
      py::dict p = py::reinterpret_borrow<py::dict>(parameter);
      p["python_name"] = PythonName(p["name"].cast<std::string>());
    }
  }
  return rows;
}

py::object CommandCalls::Run(const std::shared_ptr<DocumentSession>& session, std::size_t index,
                             const py::dict& arguments) {
  const std::vector<CommandRow>& table = CommandTable::Rows();
  if (index >= table.size()) PythonValues::Raise(PyExc_IndexError, "no such command");
  const CommandRow& row = table[index];
  Call checked{MethodName(row), {}};
  json values = json::object();
  for (auto [name, value] : arguments) {
    const std::string key = name.cast<std::string>();
    const ParameterRow* parameter = nullptr;
    // Keys are matched against the table's own names, not the Python ones: "from", not "from_".
    for (const ParameterRow& p : row.parameters)
      if (key == p.name) parameter = &p;
    if (!parameter)
      PythonValues::Raise(PyExc_TypeError,
                          checked.method + "() has no parameter " + PythonName(key));
    // None, like False for a flag, means not given and is left out. The name was checked before,
    // so an unknown parameter raises even with None.
    if (value.is_none()) continue;
    if (parameter->kind == ParameterKind::Flag && value.ptr() == Py_False) continue;
    values[key] = Value(checked, *session, *parameter, value);
  }
  // Called by the method made from the row: the warning names its caller.
  return Execute(session, FromJson(CallObject(row, std::move(values))), checked, 2);
}

void CommandCalls::SetField(const std::shared_ptr<DocumentSession>& session, const std::string& id,
                            const char* field, py::handle value) {
  const CommandRow& row = RowOfField(field);
  Call checked{PythonName(field), {}};
  // The row's first parameter is the feature; the value goes to the others
  // (two of them take a pair).
  json arguments{{row.parameters.front().name, id}};
  std::vector<const ParameterRow*> rest;
  // Options are skipped: a property sets the required parameters and leaves options at what the
  // command does without them.
  for (std::size_t p = 1; p < row.parameters.size(); ++p)
    if (!row.parameters[p].option) rest.push_back(&row.parameters[p]);
  if (rest.size() == 1) {
    arguments[rest.front()->name] = Value(checked, *session, *rest.front(), value);
  } else {
    // With two parameters left, (3, 4) gives 3 to the first and 4 to the second; a sequence of any
    // other length is refused before conversion.
    if (!IsSequence(value) || py::len(value) != rest.size())
      PythonValues::Raise(PyExc_TypeError, std::string(field) + " takes " +
                                               std::to_string(rest.size()) + " numbers, not " +
                                               TypeName(value));
    py::sequence values = py::reinterpret_borrow<py::sequence>(value);
    for (std::size_t i = 0; i < rest.size(); ++i)
      arguments[rest[i]->name] = Value(checked, *session, *rest[i], values[i]);
  }
  Execute(session, FromJson(CallObject(row, std::move(arguments))), checked);
}

void CommandCalls::RunOn(const std::shared_ptr<DocumentSession>& session, const char* name,
                         const std::string& id, py::handle second) {
  const CommandRow& row = RowNamed(name);
  Call checked{PythonName(name), {}};
  json arguments{{row.parameters.front().name, id}};
  // A null handle means no second value; Python's None is not null and would be converted like any
  // other value.
  if (second && row.parameters.size() > 1)
    arguments[row.parameters[1].name] = Value(checked, *session, row.parameters[1], second);
  Execute(session, FromJson(CallObject(row, std::move(arguments))), checked);
}

void CommandCalls::RunWith(const std::shared_ptr<DocumentSession>& session, const char* name,
                           const std::string& id, const char* parameter, py::handle value) {
  const CommandRow& row = RowNamed(name);
  Call checked{PythonName(parameter), {}};
  json arguments{{row.parameters.front().name, id}};
  for (const ParameterRow& p : row.parameters)
    if (std::string(p.name) == parameter) arguments[p.name] = Value(checked, *session, p, value);
  // Catches a parameter name the row does not have, which would otherwise run the command without
  // the value.
  if (!arguments.contains(parameter))
    throw std::logic_error(std::string("the row \"") + name + "\" has no parameter " + parameter);
  Execute(session, FromJson(CallObject(row, std::move(arguments))), checked);
}

py::list CommandCalls::ParseScript(const std::string& text, const std::string& name) {
  std::vector<CommandCall> calls;
  try {
    // The whole text is parsed before any line is converted, so an error anywhere raises and no
    // partial list is returned.
    calls = EditScript::Parse(text, name);
  } catch (const ScriptError& error) {
    PythonValues::Raise(PyExc_ValueError, error.what());
  }
  py::list lines;
  for (const CommandCall& call : calls) {
    const CommandRow& row = call.Row();
    py::list args;
    py::dict kwargs;
    for (const ParameterRow& parameter : row.parameters) {
      if (!call.Given(parameter.name)) continue;
      py::object value;
      // The same rule as in Value, so a parameter of several gives a list even when the script
      // wrote one value.
      const bool many = parameter.most != 1;
      switch (parameter.kind) {
        case ParameterKind::Feature:
        case ParameterKind::Choice:
        case ParameterKind::Text:
          value = many ? py::object(py::cast(call.Words(parameter.name)))
                       : py::object(py::str(call.Word(parameter.name)));
          break;
        case ParameterKind::Number:
        case ParameterKind::Length:
          value = many ? py::object(py::cast(call.Numbers(parameter.name)))
                       : py::object(py::float_(call.Number(parameter.name)));
          break;
        case ParameterKind::Angle: {
          auto angle = [&](std::size_t i) -> py::object {
            const Angle a = call.AngleOf(parameter.name, i);
            const std::string written = a.Written();
            // An angle written in radians stays text, unit included, because Scalar takes a bare
            // number as degrees: "1.5rad" stays a str, other angles become a float of degrees.
            if (written.size() > 3 && written.compare(written.size() - 3, 3, "rad") == 0)
              return py::str(written);
            return py::float_(a.InDegrees());
          };
          if (many) {
            py::list list;
            try {
              // The loop has no bound of its own: AngleOf throws out_of_range past the last angle,
              // and that ends it.
              for (std::size_t i = 0;; ++i) list.append(angle(i));
            } catch (const std::out_of_range&) {
              // past the last of them
            }
            value = list;
          } else {
            value = angle(0);
          }
          break;
        }
        case ParameterKind::Flag:
          // A flag that was not given has been skipped above, so one that gets here is set.
          value = py::bool_(true);
          break;
      }
      if (parameter.option)
        kwargs[py::str(PythonName(parameter.name))] = value;
      else
        args.append(value);
    }
    lines.append(
        py::make_tuple(call.Line(), call.Text(), MethodName(row), py::tuple(args), kwargs));
  }
  return lines;
}
