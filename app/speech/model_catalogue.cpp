/*
 * Supplies the list of speech models, either the built-in one or one read from a JSON file, and
 * picks from it the models a given setup uses. Both sources fill the catalogue by position: speech
 * detection, voice separation, precise recognizer, light recognizer. An entry is written to JSON
 * under the same keys it is read from.
 */
#include "app/speech/model_catalogue.hpp"

#include <array>

#include "app/config/model_addresses.hpp"
#include "core/common/files.hpp"
#include "core/common/json_readers.hpp"

namespace quorlane {

CatalogoDeModelos catalogo_de_fabrica() {
  return {
      {"silero_vad.onnx", std::string(config::kEnderecoDoDetectorDeFala),
       "9e2449e1087496d8d4caba907f23e0bd3f78d91fa552479bb9c23ac09cbb1fd6", "detecção de fala", 643854},
      {"campplus.onnx", std::string(config::kEnderecoDoSeparadorDeVozes),
       "aa3cfc16963a10586a9393f5035d6d6b57e98d358b347f80c2a30bf4f00ceba2", "separação de quem fala", 28281164},
      {"ggml-large-v3-turbo-q5_0.bin", std::string(config::kEnderecoDoModeloPreciso),
       "394221709cd5ad1f40c46e6031ca61bce88931e6e088c188294c6d5a55ffa7e2",
       "reconhecimento de fala, modelo preciso", 574041195},
      {"ggml-small-q5_1.bin", std::string(config::kEnderecoDoModeloLeve),
       "ae85e4a935d7a567bd102fe55afc16bb595bdb618e11b2fc7591bc08120411bb",
       "reconhecimento de fala, modelo leve", 190085487},
  };
}

// Only one of the two recognizers is included: with `leve` true the third item is modelo_leve,
// otherwise modelo_preciso.
std::vector<ModeloDoCatalogo> speech_models(const CatalogoDeModelos& c, bool leve) {
  return {c.deteccao_de_fala, c.separacao_de_vozes, leve ? c.modelo_leve : c.modelo_preciso};
}

Json para_json(const ModeloDoCatalogo& m) {
  Json o = Json::objeto();
  o.com("file", m.file).com("url", m.url).com("sha256", m.sha256).com("bytes", m.bytes).com("purpose", m.purpose);
  return o;
}

namespace {

// Ties each JSON key to its member and its reader. All are mandatory, so a key added here also
// becomes a requirement for existing catalogue files.
const std::array<Campo<ModeloDoCatalogo>, 5> kCamposDoModelo{{
    {"file", Presenca::obrigatorio, &ler_membro<&ModeloDoCatalogo::file, ler_texto>},
    {"url", Presenca::obrigatorio, &ler_membro<&ModeloDoCatalogo::url, ler_texto>},
    {"sha256", Presenca::obrigatorio, &ler_membro<&ModeloDoCatalogo::sha256, ler_texto>},
    {"purpose", Presenca::obrigatorio, &ler_membro<&ModeloDoCatalogo::purpose, ler_texto>},
    {"bytes", Presenca::obrigatorio, &ler_membro<&ModeloDoCatalogo::bytes, ler_u64>},
}};

Resultado<ModeloDoCatalogo> ler_entrada_do_catalogo(const Json& v) {
  return ler_estrutura<ModeloDoCatalogo>(v, "ModeloDoCatalogo", kCamposDoModelo);
}

}  // namespace

Resultado<CatalogoDeModelos> ler_catalogo_de_modelos(const std::filesystem::path& arquivo) {
  LeituraDeArquivo leitura;
  QL_TENTAR(leitura, ler_arquivo_inteiro(arquivo));
  // A read that succeeds without content is reported as a file not found, with its path.
  if (!leitura.conteudo) return falha("não encontrei " + arquivo.string());
  Json json;
  QL_TENTAR(json, ler_json(*leitura.conteudo));
  std::vector<ModeloDoCatalogo> modelos;
  QL_TENTAR(modelos, ler_lista<ler_entrada_do_catalogo>(json));
  // Guards the indexing below: a list of three or five is refused. Roles come from position alone,
  // not from `file` or `purpose`, so swapping the last two entries would swap the precise and
  // light models unnoticed.
  if (modelos.size() != 4) return falha(arquivo.string() + ": o catálogo precisa de quatro modelos");
  return CatalogoDeModelos{modelos[0], modelos[1], modelos[2], modelos[3]};
}

}  // namespace quorlane
