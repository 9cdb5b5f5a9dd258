#pragma once
// The speech test models in one folder (the tiny whisper model, the tiny
// speaker model and the silero detector) and a catalogue that names them,
// for the tests that run a whole recording.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/speech/model_catalogue.hpp"
#include "core/common/digest.hpp"
#include "tools/test_models/test_models.hpp"

namespace quorlane::teste {

inline constexpr const char* kArquivosDosModelosDeTeste[] = {"ggml-minusculo.bin", "campplus.onnx", "silero_vad.onnx"};

inline void gerar_modelos_de_teste(const std::filesystem::path& pasta) {
  std::filesystem::create_directories(pasta);
  ASSERT_TRUE(gravar_modelo_whisper_minusculo(pasta / "ggml-minusculo.bin"));
  ASSERT_TRUE(gravar_modelo_de_falante_minusculo(pasta / "campplus.onnx"));
  std::filesystem::copy_file(QUORLANE_SILERO_VAD, pasta / "silero_vad.onnx");
}

inline ModeloDoCatalogo entrada_do_catalogo(const std::filesystem::path& arquivo) {
  return {arquivo.filename().string(), "https://127.0.0.1/nao-usado", *sha256_do_arquivo(arquivo), "teste",
          std::filesystem::file_size(arquivo)};
}

// The light and the precise model are the same tiny file.
inline CatalogoDeModelos catalogo_de_teste(const std::filesystem::path& pasta) {
  CatalogoDeModelos c;
  c.deteccao_de_fala = entrada_do_catalogo(pasta / "silero_vad.onnx");
  c.separacao_de_vozes = entrada_do_catalogo(pasta / "campplus.onnx");
  c.modelo_leve = c.modelo_preciso = entrada_do_catalogo(pasta / "ggml-minusculo.bin");
  return c;
}

}  // namespace quorlane::teste
