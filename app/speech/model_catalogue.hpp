#pragma once
// The catalogue of speech-model files: the voice-activity model, the speaker
// model and the two sizes of the speech-recognition model, each with its
// download address, SHA-256 digest, label for the user and exact size.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

struct ModeloDoCatalogo {
  std::string file;     // name inside the model folder
  std::string url;      // download address
  std::string sha256;   // 64 lower-case hexadecimal digits
  std::string purpose;  // label shown to the user
  std::uint64_t bytes = 0;
};

// The four files a run may need. The program uses the factory catalogue; the
// tests give their own (synthetic models, a server on 127.0.0.1).
struct CatalogoDeModelos {
  ModeloDoCatalogo deteccao_de_fala;
  ModeloDoCatalogo separacao_de_vozes;
  ModeloDoCatalogo modelo_preciso;
  ModeloDoCatalogo modelo_leve;
};

CatalogoDeModelos catalogo_de_fabrica();

// The three files for a choice, in this order: voice activity, speaker,
// the recognition model (light or precise).
std::vector<ModeloDoCatalogo> speech_models(const CatalogoDeModelos& catalogo, bool leve);

// {"file","url","sha256","bytes","purpose"}, as the status reply lists them.
Json para_json(const ModeloDoCatalogo& modelo);

// A catalogue written as a JSON list of four such objects, in the order of
// CatalogoDeModelos: the window's end-to-end tests run on synthetic models
// and a download server of their own.
[[nodiscard]] Resultado<CatalogoDeModelos> ler_catalogo_de_modelos(const std::filesystem::path& arquivo);

}  // namespace quorlane
