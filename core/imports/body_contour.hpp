#pragma once
// The measurement file "medidas.json" of a body-contour photo series: leg
// circumferences at named levels, volumes by region, and hip, waist and
// estimated height. The program only reads it.
//
// Every field is optional and takes its default when missing; keys of any
// other name are skipped whatever they hold; a field given twice, a number
// written as text and any other wrong kind are errors. Each object may also
// come as an array of its field values in table order (trailing ones may be
// left out). A file with an error gives nothing at all.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

inline constexpr std::string_view kArquivoDeMedidasDoContorno = "medidas.json";

// Name to number, ordered by name; a name given twice keeps its last value.
using VolumeMap = std::map<std::string, double>;

struct Level {
  std::string nome;
  VolumeMap circCm;  // by side: "D" right leg, "E" left leg
};

struct BodyPoint {
  double circCm = 0;
};

struct Height {
  double cm = 0;
};

struct Body {
  std::optional<BodyPoint> quadril;
  std::optional<BodyPoint> cintura;
  std::optional<Height> altura;
};

struct Session {
  std::vector<Level> niveis;
  VolumeMap volumesMl;
  std::optional<VolumeMap> volumesTroncoConeMl;
  std::optional<Body> corpo;
};

// --- Readers of the parts (values already read as JSON) ----------------------------

[[nodiscard]] Resultado<std::vector<Level>> parse_contour_levels(const Json& v);
[[nodiscard]] Resultado<VolumeMap> parse_volume_map(const Json& v);
[[nodiscard]] Resultado<std::optional<VolumeMap>> parse_optional_volume_map(const Json& v);
[[nodiscard]] Resultado<std::optional<Body>> parse_contour_body(const Json& v);
[[nodiscard]] Resultado<Level> ler_level(const Json& v);
[[nodiscard]] Resultado<BodyPoint> ler_body_point(const Json& v);
[[nodiscard]] Resultado<Height> ler_height(const Json& v);
[[nodiscard]] Resultado<Session> ler_session(const Json& v);

// --- The file ------------------------------------------------------------------------

// The whole text of a "medidas.json": the Session, or the first fault in the
// JSON reader's words, ending with its line and column ("duplicate field
// `niveis`", "invalid type: string \"41\", expected f64", a syntax error,
// trailing text). The Session is a plain value: its owner simply lets it go.
[[nodiscard]] Resultado<Session> parse_contour_file(std::string_view texto);

}  // namespace quorlane
