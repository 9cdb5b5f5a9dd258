#include "app/llm/photo_conversion.hpp"

#include <unistd.h>

#include "core/common/files.hpp"
#include "core/llm/photo_conversion.hpp"
#include "core/llm/report_request.hpp"
#include "platform/process/process.hpp"

namespace quorlane {

std::optional<std::string> conversor_de_foto_disponivel() {
  auto pasta = PastaPrivada::criar();
  const std::filesystem::path onde = pasta ? pasta->caminho() : std::filesystem::path();
  std::optional<std::string> primeiro;
  for (const auto& c : comando_de_conversao_heic("", "")) {
    const auto fim = executar_programa({c.programa, std::string(kArgumentoDeVersao)},
                                       kEsperaPeloConversor, onde);
    if (fim && !primeiro) primeiro = c.programa;
  }
  return primeiro;
}

Resultado<std::string> converter_foto_heic(const std::filesystem::path& origem, ReportFileType tipo,
                                           std::chrono::milliseconds limite) {
  // The target lives in a folder of this call alone (mode 0700): no other
  // user can plant a file or link under the name, and two readings of photos
  // with the same name never share it. The converters run there, so the
  // source is passed as an absolute path (which also never starts with "-").
  auto pasta = PastaPrivada::criar();
  if (!pasta) return falha(pasta.error());
  std::error_code ec;
  const std::filesystem::path absoluta = std::filesystem::absolute(origem, ec);
  const std::string entrada = ec ? origem.native() : absoluta.native();
  const std::filesystem::path alvo = pasta->caminho() / nome_do_jpeg_temporario(::getpid(), origem);

  std::vector<std::string> tentados;
  std::optional<std::string> jpeg;
  for (const auto& c : comando_de_conversao_heic(entrada, alvo.native())) {
    std::filesystem::remove(alvo, ec);
    std::vector<std::string> argumentos{c.programa};
    argumentos.insert(argumentos.end(), c.argumentos.begin(), c.argumentos.end());
    const auto fim = executar_programa(argumentos, limite, pasta->caminho());
    if (!fim) continue;  // not installed: not mentioned
    tentados.push_back(c.programa);
    if (fim->tempo_esgotado || fim->status != 0) continue;
    auto lido = ler_arquivo_inteiro(alvo);
    if (lido && lido->conteudo && !lido->conteudo->empty()) {
      jpeg = std::move(*lido->conteudo);
      break;
    }
  }
  std::filesystem::remove(alvo, ec);
  if (jpeg) return std::move(*jpeg);
  return falha(mensagem_de_foto_sem_conversor(nome_do_arquivo(origem), tipo, tentados));
}

}  // namespace quorlane
