/*
 * Reads the JSON text of a contour file into a Session. Each structure has a table that pairs a
 * field name with its reader, and ler_estrutura applies that table, so the readers call one
 * another from the session down to single numbers. Values pass up through QL_TENTAR, which leaves
 * at the first error, so a caller gets a whole Session or an error.
 */
#include "core/imports/body_contour.hpp"

#include <array>

#include "core/common/json_readers.hpp"

namespace quorlane {

namespace {

// Every field of the file may be missing, in both forms.
constexpr auto D = Presenca::padrao;

const std::array<Campo<Level>, 2> kCamposDoNivel{{
    {"nome", D, &ler_membro<&Level::nome, ler_texto, Level>},
    {"circCm", D, &ler_membro<&Level::circCm, parse_volume_map, Level>},
}};

const std::array<Campo<BodyPoint>, 1> kCamposDoPonto{{
    {"circCm", D, &ler_membro<&BodyPoint::circCm, ler_f64, BodyPoint>},
}};

const std::array<Campo<Height>, 1> kCamposDaAltura{{
    {"cm", D, &ler_membro<&Height::cm, ler_f64, Height>},
}};

// The order of the rows is part of the format, since a body given as an array is matched to them
// by position: a new field goes last.
const std::array<Campo<Body>, 3> kCamposDoCorpo{{
    {"quadril", D, &ler_membro<&Body::quadril, ler_opcional<ler_body_point>, Body>},
    {"cintura", D, &ler_membro<&Body::cintura, ler_opcional<ler_body_point>, Body>},
    {"altura", D, &ler_membro<&Body::altura, ler_opcional<ler_height>, Body>},
}};

const std::array<Campo<Session>, 4> kCamposDaSessao{{
    {"niveis", D, &ler_membro<&Session::niveis, parse_contour_levels, Session>},
    {"volumesMl", D, &ler_membro<&Session::volumesMl, parse_volume_map, Session>},
    {"volumesTroncoConeMl", D,
     &ler_membro<&Session::volumesTroncoConeMl, parse_optional_volume_map, Session>},
    {"corpo", D, &ler_membro<&Session::corpo, parse_contour_body, Session>},
}};

}  // namespace

Resultado<std::vector<Level>> parse_contour_levels(const Json& v) { return ler_lista<ler_level>(v); }

Resultado<VolumeMap> parse_volume_map(const Json& v) {
  // An array is refused here, though the structures take one: without a table there would be no
  // names for its values.
  if (!v.e_objeto()) return erro_de_tipo(v, "a map");
  VolumeMap mapa;
  for (const Membro& m : v.membros()) {
    double valor = 0;
    QL_TENTAR(valor, ler_f64(m.valor));
    // Assigning, not just inserting, lets the later of two equal names win: "D" as 40 and then 41
    // leaves 41.
    mapa.insert_or_assign(m.chave, valor);
  }
  return mapa;
}

Resultado<std::optional<VolumeMap>> parse_optional_volume_map(const Json& v) {
  return ler_opcional<parse_volume_map>(v);
}

Resultado<std::optional<Body>> parse_contour_body(const Json& v) {
  // A null gives no body, while an empty object gives a body that is there with its three parts
  // unset.
  if (v.nulo()) return std::optional<Body>{};
  Body corpo;
  QL_TENTAR(corpo, ler_estrutura<Body>(v, "Body", kCamposDoCorpo));
  return std::optional<Body>{std::move(corpo)};
}

Resultado<Level> ler_level(const Json& v) { return ler_estrutura<Level>(v, "Level", kCamposDoNivel); }

Resultado<BodyPoint> ler_body_point(const Json& v) {
  return ler_estrutura<BodyPoint>(v, "BodyPoint", kCamposDoPonto);
}

Resultado<Height> ler_height(const Json& v) { return ler_estrutura<Height>(v, "Height", kCamposDaAltura); }

Resultado<Session> ler_session(const Json& v) {
  return ler_estrutura<Session>(v, "Session", kCamposDaSessao);
}

Resultado<Session> parse_contour_file(std::string_view texto) {
  Json valor;
  QL_TENTAR(valor, ler_json(texto));
  return ler_session(valor);
}

}  // namespace quorlane
