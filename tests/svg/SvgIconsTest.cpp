// The Tabler icons (npm's @tabler/icons, pinned by tests/svg's lockfile),
// every one imported in process, and a fixed spread of them imported and
// exported by the tool and compared, pixel by pixel, with rsvg-convert's
// picture of the original.
//
// The box of each imported representation, as the module gives it, is
// checked against the box of the original drawing, which this test works
// out from the path data itself (end points, the extremes of curves, and
// of arcs through their centre as SVG defines it).
//
// PELMORPH_SVG_ALL_ICONS=1 compares the pictures of every icon instead of
// the spread, for the figures of a longer run.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "DocumentError.h"
#include "ImportFormats.h"
#include "JsonReader.h"
#include "ModuleCalls.h"
#include "PelmorphTestSupport.h"
#include "PngImage.h"
#include "SvgImport.h"
#include "ToolRunner.h"
#include "VORDifShapeServices.h"
#include "VORFeatureContainer.h"
#include "VORLists.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const std::string kIcons = PELMORPH_ICONS_DIR;

std::vector<std::string> IconNames() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(kIcons.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".svg") == 0) names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// --- the box of the original drawing, from its path data ----------------

struct Box {
  double xMin = INFINITY, yMin = INFINITY, xMax = -INFINITY, yMax = -INFINITY;
  void Add(std::complex<double> p) {
    xMin = std::min(xMin, p.real());
    xMax = std::max(xMax, p.real());
    yMin = std::min(yMin, p.imag());
    yMax = std::max(yMax, p.imag());
  }
};

// The t in (0, 1) where a t² + b t + c = 0.
std::vector<double> UnitRoots(double a, double b, double c) {
  std::vector<double> roots;
  if (std::fabs(a) <= 1e-12 * std::max(std::fabs(b), std::fabs(c))) {
    if (b != 0) roots.push_back(-c / b);
  } else if (double d = b * b - 4 * a * c; d >= 0) {
    // Vieta's second root, where the first would lose its digits.
    const double q = -(b + (b < 0 ? -1 : 1) * std::sqrt(d)) / 2;
    roots.push_back(q / a);
    if (q != 0) roots.push_back(c / q);
  }
  roots.erase(
      std::remove_if(roots.begin(), roots.end(), [](double t) { return !(t > 0 && t < 1); }),
      roots.end());
  return roots;
}

// Adds a Bézier curve of control points `p` (3 or 4 of them).
void AddCurve(Box& box, const std::vector<std::complex<double>>& p) {
  auto at = [&](double t) {
    std::vector<std::complex<double>> q = p;  // de Casteljau
    for (std::size_t n = q.size(); n > 1; --n)
      for (std::size_t i = 0; i + 1 < n; ++i) q[i] = q[i] + t * (q[i + 1] - q[i]);
    return q[0];
  };
  box.Add(p.front());
  box.Add(p.back());
  // The derivative's coefficients, axis by axis.
  for (int axis = 0; axis < 2; ++axis) {
    auto v = [&](std::size_t i) { return axis == 0 ? p[i].real() : p[i].imag(); };
    std::vector<double> ts;
    if (p.size() == 4) {
      const double a = -v(0) + 3 * v(1) - 3 * v(2) + v(3), b = 2 * (v(0) - 2 * v(1) + v(2)),
                   c = v(1) - v(0);
      ts = UnitRoots(a, b, c);
    } else {
      ts = UnitRoots(0, v(0) - 2 * v(1) + v(2), v(1) - v(0));
    }
    for (double t : ts) box.Add(at(t));
  }
}

// Adds SVG's arc from `from` to `to` (implementation notes of SVG, F.6.5).
void AddArc(Box& box, std::complex<double> from, std::complex<double> to, double rx, double ry,
            double degrees, bool large, bool sweep) {
  box.Add(from);
  box.Add(to);
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (from == to || rx == 0 || ry == 0) return;
  const std::complex<double> turn = std::polar(1.0, degrees * kPi / 180);
  const std::complex<double> half = (from - to) / 2.0 / turn;  // in the ellipse's axes
  const double lambda = std::norm(std::complex<double>(half.real() / rx, half.imag() / ry));
  if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
  const double x = half.real(), y = half.imag();
  double k =
      (rx * rx * ry * ry - rx * rx * y * y - ry * ry * x * x) / (rx * rx * y * y + ry * ry * x * x);
  // A chord as long as the diameter (to rounding) has the centre on it.
  k = lambda > 1 - 1e-12 ? 0 : std::sqrt(std::max(0.0, k)) * (large == sweep ? -1 : 1);
  const std::complex<double> centreInAxes(k * rx * y / ry, -k * ry * x / rx);
  const std::complex<double> centre = turn * centreInAxes + (from + to) / 2.0;
  auto angle = [&](std::complex<double> p) {
    return std::arg(std::complex<double>(p.real() / rx, p.imag() / ry));
  };
  const double a1 = angle(half - centreInAxes), a2 = angle(-half - centreInAxes);
  double sweepAngle = a2 - a1;
  if (sweep && sweepAngle < 0) sweepAngle += 2 * kPi;
  if (!sweep && sweepAngle > 0) sweepAngle -= 2 * kPi;
  const double lo = std::min(a1, a1 + sweepAngle), hi = std::max(a1, a1 + sweepAngle);
  // Where x or y of centre + turn (rx cos t, ry sin t) is extreme.
  const double c = turn.real(), s = turn.imag();
  for (double base : {std::atan2(-ry * s, rx * c), std::atan2(ry * c, rx * s)})
    for (int n = -6; n <= 6; ++n) {
      const double t = base + n * kPi;
      if (t > lo && t < hi)
        box.Add(centre + turn * std::complex<double>(rx * std::cos(t), ry * std::sin(t)));
    }
}

// The box of the path data `d`, and whether it has curves.
Box PathBox(const std::string& d, bool* curves) {
  static const std::regex token(
      "[MmLlHhVvCcSsQqTtAaZz]|[-+]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][-+]?[0-9]+)?");
  std::vector<std::string> tokens;
  for (auto it = std::sregex_iterator(d.begin(), d.end(), token); it != std::sregex_iterator();
       ++it)
    tokens.push_back(it->str());
  Box box;
  std::complex<double> at, start, lastControl;
  char command = 0, previous = 0;
  std::size_t i = 0;
  auto number = [&]() { return std::stod(tokens.at(i++)); };
  auto point = [&](bool relative) {
    const double x = number(), y = number();
    return std::complex<double>(x, y) + (relative ? at : 0.0);
  };
  while (i < tokens.size()) {
    if (std::isalpha(static_cast<unsigned char>(tokens[i][0]))) command = tokens[i++][0];
    const bool relative = std::islower(static_cast<unsigned char>(command));
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
    switch (upper) {
      case 'M':
        at = start = point(relative);
        command = relative ? 'l' : 'L';
        break;
      case 'L': {
        const std::complex<double> to = point(relative);
        box.Add(at);
        box.Add(to);
        at = to;
        break;
      }
      case 'H':
        box.Add(at);
        at = {number() + (relative ? at.real() : 0), at.imag()};
        box.Add(at);
        break;
      case 'V':
        box.Add(at);
        at = {at.real(), number() + (relative ? at.imag() : 0)};
        box.Add(at);
        break;
      case 'C':
      case 'S':
      case 'Q':
      case 'T': {
        *curves = true;
        std::vector<std::complex<double>> p{at};
        const bool smooth = upper == 'S' || upper == 'T';
        const bool chained = (upper == 'S' && (previous == 'C' || previous == 'S')) ||
                             (upper == 'T' && (previous == 'Q' || previous == 'T'));
        if (smooth) p.push_back(chained ? 2.0 * at - lastControl : at);
        const int given = upper == 'C' ? 3 : upper == 'Q' || upper == 'S' ? 2 : 1;
        for (int k = 0; k < given; ++k) p.push_back(point(relative));
        lastControl = p[p.size() - 2];
        AddCurve(box, p);
        at = p.back();
        break;
      }
      case 'A': {
        const double rx = number(), ry = number(), turn = number();
        const bool large = number() != 0, sweep = number() != 0;
        const std::complex<double> to = point(relative);
        AddArc(box, at, to, rx, ry, turn, large, sweep);
        at = to;
        break;
      }
      case 'Z':
        box.Add(at);
        box.Add(start);
        at = start;
        break;
      default:
        ADD_FAILURE() << "path data the test does not read: " << d;
        return box;
    }
    previous = upper;
  }
  return box;
}

struct Original {
  Box box;
  bool curves = false;
};

// The drawn paths of a Tabler icon (the frame of stroke and fill "none"
// draws nothing), in model coordinates: y = 24 - y.
Original OriginalOf(const std::string& text) {
  Original original;
  static const std::regex path("<path([^>]*)/>");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), path); it != std::sregex_iterator();
       ++it) {
    const std::string attributes = (*it)[1];
    if (attributes.find("stroke=\"none\"") != std::string::npos &&
        attributes.find("fill=\"currentColor\"") == std::string::npos)
      continue;
    std::smatch d;
    if (!std::regex_search(attributes, d, std::regex("d=\"([^\"]*)\""))) continue;
    Box box = PathBox(d[1], &original.curves);
    original.box.Add({box.xMin, 24 - box.yMax});
    original.box.Add({box.xMax, 24 - box.yMin});
  }
  return original;
}

// The module's box of the representation `main`.
Box ModuleBox(VORISpecObject* main) {
  VORListValVORBaseUnknown_var geometries;
  ModuleCalls::Representation(main)->GetGeometries(geometries);
  double c[4][2];
  VORDifShapeServices::GetListOfShapeBoundingBox(geometries, c[0], c[1], c[2], c[3], 0);
  Box box;
  for (auto& corner : c) box.Add({corner[0], corner[1]});
  return box;
}

TEST(SvgIcons, EveryIconImportsWithTheBoxOfItsDrawing) {
  const std::vector<std::string> names = IconNames();
  ASSERT_GT(names.size(), 5000u) << "no icons in " << kIcons << ": run npm ci in tests/svg";
  LiveComponentsScope scope;
  std::size_t imported = 0, shapes = 0, withCurves = 0, curves = 0, leftOut = 0;
  std::map<std::string, std::size_t> refused;
  double worstBox = 0;
  std::string worstIcon;
  const auto begin = std::chrono::steady_clock::now();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = kIcons + "/" + name;
    SymbolDocument document(path, VORFeatureContainer::New());
    ImportReport report;
    try {
      std::unique_ptr<JsonSource> source = JsonSource::File(path);
      ImportInput input{path, path, false, source.get(), source->Head()};
      ASSERT_TRUE(SvgImport::Recognizes(input));
      SvgImport::Import(input, document, ImportOptions(), &report);
    } catch (const DocumentError& error) {
      // A refusal says where and why.
      EXPECT_EQ(std::string(error.what()).rfind(path, 0), 0u) << error.what();
      ++refused[error.Problem()];
      continue;
    }
    ++imported;
    ASSERT_EQ(document.Symbols().size(), 1u);
    for (const std::string& note : report.notes) {
      if (note.find(" left out ") != std::string::npos) ++leftOut;
      std::smatch m;
      if (std::regex_search(note, m, std::regex(": ([0-9]+) curves? \\(")))
        curves += std::stoul(m[1]);
    }
    VORISpecObject* main = document.Find(name.substr(0, name.size() - 4) + ".main");
    ASSERT_NE(main, nullptr);
    VORListValVORBaseUnknown_var geometries;
    ModuleCalls::Representation(main)->GetGeometries(geometries);
    shapes += static_cast<std::size_t>(geometries.Size());
    const Original original = OriginalOf(Read(path));
    withCurves += original.curves;
    const Box box = ModuleBox(main);
    const double off = std::max(
        {std::fabs(box.xMin - original.box.xMin), std::fabs(box.yMin - original.box.yMin),
         std::fabs(box.xMax - original.box.xMax), std::fabs(box.yMax - original.box.yMax)});
    // Curves are drawn through their extremes, so their boxes are exact too.
    EXPECT_LE(off, 24e-9) << "module box " << box.xMin << " " << box.yMin << " " << box.xMax << " "
                          << box.yMax << ", drawing " << original.box.xMin << " "
                          << original.box.yMin << " " << original.box.xMax << " "
                          << original.box.yMax;
    if (off > worstBox) worstBox = off, worstIcon = name;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::size_t refusals = 0;
  for (const auto& r : refused) refusals += r.second;
  std::printf(
      "Tabler icons: %zu, imported %zu, refused %zu; %zu shapes, %zu icons with curves, %zu "
      "curves drawn as polylines, %zu notes of parts left out; largest box difference %.3g "
      "(%s); %.2f s\n",
      names.size(), imported, refusals, shapes, withCurves, curves, leftOut, worstBox,
      worstIcon.c_str(), seconds);
  for (const auto& [why, count] : refused) std::printf("  refused %zu: %s\n", count, why.c_str());
  EXPECT_EQ(refusals, 0u);
}

// --- pictures ----------------------------------------------------------------

// The inked pixels of a PNG: alpha at least one half.
std::vector<bool> Inked(const std::string& path, unsigned* width, unsigned* height) {
  const PngImage image = ReadPng(path);
  *width = image.width;
  *height = image.height;
  std::vector<bool> inked;
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) inked.push_back(image.rgba[i] >= 128);
  return inked;
}

struct Agreement {
  std::vector<std::pair<double, std::string>> scores;
  void Print(const char* what) const {
    if (scores.empty()) return;
    std::vector<std::pair<double, std::string>> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    std::printf("  %s: %zu icons, intersection over union median %.4f, worst %.4f (%s)\n", what,
                sorted.size(), sorted[sorted.size() / 2].first, sorted.front().first,
                sorted.front().second.c_str());
  }
};

TEST(SvgIcons, ExportedPicturesAgreeWithTheOriginals) {
  const std::vector<std::string> names = IconNames();
  ASSERT_GT(names.size(), 5000u);
  const char* all = std::getenv("PELMORPH_SVG_ALL_ICONS");
  const bool every = all && std::string(all) == "1";
  // A fixed spread of at least 200, across the alphabet.
  const std::size_t step = every ? 1 : names.size() / 200;
  ToolRunner tool;
  Agreement lines, curved, approximated;
  for (std::size_t i = 0; i < names.size(); i += step) {
    const std::string& name = names[i];
    SCOPED_TRACE(name);
    const std::string path = kIcons + "/" + name;
    const ToolResult made = tool.Run("import '" + path + "' -o icon.json");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const ToolResult drawn = tool.Run("export icon.json -o ours.png --size 96");
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
    ASSERT_EQ(tool.Shell("rsvg-convert -w 96 -h 96 '" + path + "' -o theirs.png"), 0);
    unsigned w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const std::vector<bool> ours = Inked(tool.Path("ours.png"), &w1, &h1);
    const std::vector<bool> theirs = Inked(tool.Path("theirs.png"), &w2, &h2);
    ASSERT_EQ(w1, 96u);
    ASSERT_EQ(h1, 96u);
    ASSERT_EQ(ours.size(), theirs.size());
    std::size_t both = 0, either = 0;
    for (std::size_t p = 0; p < ours.size(); ++p) {
      both += ours[p] && theirs[p];
      either += ours[p] || theirs[p];
    }
    const double iou = either ? static_cast<double>(both) / static_cast<double>(either) : 1;
    const bool hasCurves = OriginalOf(Read(path)).curves;
    // What the import says it did not keep (an opacity) may change the
    // picture as a curve may: such icons are held to the bound of curves.
    const bool unkept = made.err.find("is not kept") != std::string::npos;
    (unkept ? approximated : hasCurves ? curved : lines).scores.push_back({iou, name});
    EXPECT_GE(iou, hasCurves || unkept ? 0.97 : 0.98) << made.err;
  }
  std::printf("Pictures of %zu icons at 96 x 96 against rsvg-convert of the originals:\n",
              lines.scores.size() + curved.scores.size() + approximated.scores.size());
  lines.Print("lines and arcs only");
  curved.Print("with curves");
  approximated.Print("with what the import does not keep (opacity)");
  EXPECT_GE(lines.scores.size() + curved.scores.size() + approximated.scores.size(), 200u);
}

}  // namespace
