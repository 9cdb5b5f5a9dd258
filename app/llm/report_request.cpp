#include "app/llm/report_request.hpp"

#include <poppler-document.h>
#include <poppler-page.h>

#include <cerrno>
#include <limits>
#include <memory>
#include <mutex>

#include "app/llm/photo_conversion.hpp"
#include "app/llm/report_photos.hpp"
#include "core/common/files.hpp"
#include "core/common/text.hpp"
#include "core/llm/answers.hpp"
#include "core/llm/report_request.hpp"

namespace quorlane {

namespace {

// The leading bytes that decide a file's kind.
constexpr std::size_t kBytesDoTipo = 32;

// Poppler writes its complaints about damaged files to stderr; the reading
// turns them into "no text" instead.
void silenciar_poppler() {
  static std::once_flag uma_vez;
  std::call_once(uma_vez, [] {
    poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
  });
}

std::optional<std::string> texto_do_pdf_em_memoria(const std::string& pdf) {
  // poppler takes the size as an int: a larger file is no text layer it can read.
  if (pdf.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  silenciar_poppler();
  // Opened with the empty owner and user passwords.
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
  if (!doc || doc->is_locked()) return std::nullopt;
  std::string texto;
  for (int i = 0; i < doc->pages(); ++i) {
    std::unique_ptr<poppler::page> pagina(doc->create_page(i));
    if (!pagina) return std::nullopt;
    const poppler::byte_array u8 = pagina->text().to_utf8();
    texto.append(u8.begin(), u8.end());
  }
  if (!tem_camada_de_texto(texto)) return std::nullopt;
  return texto;
}

Resultado<std::string> ler_o_arquivo(const std::filesystem::path& caminho) {
  auto lido = ler_arquivo_inteiro(caminho);
  if (!lido) return falha(lido.error());
  if (!lido->conteudo)
    return falha("não consegui ler " + citar_caminho(caminho) + ": " + texto_do_sistema(ENOENT));
  return std::move(*lido->conteudo);
}

}  // namespace

std::optional<std::string> texto_do_pdf(const std::filesystem::path& caminho) {
  // Through the shared reader's type check: a pipe or a device chosen as a
  // report is no PDF, and is never waited on.
  const auto inicio = ler_arquivo_inteiro(caminho, {.limite = kBytesDoTipo});
  if (!inicio || !inicio->conteudo) return std::nullopt;
  if (detect_file_type(*inicio->conteudo, nome_do_arquivo(caminho)) != ReportFileType::Pdf)
    return std::nullopt;
  const auto pdf = ler_o_arquivo(caminho);
  if (!pdf) return std::nullopt;
  return texto_do_pdf_em_memoria(*pdf);
}

Resultado<ReportAnswer> ler_laudo_com_ia(const ia::Settings& ajustes,
                                         const std::vector<std::filesystem::path>& caminhos,
                                         std::string_view prompt, std::string_view instrucao,
                                         const OpcoesDoCliente& opcoes) {
  QL_VERIFICAR(check_ai_configured(ajustes));
  if (caminhos.empty()) return falha(std::string(kSemArquivosDoLaudo));
  const bool hospedado = ajustes.provider != Provider::local;

  Json::Lista partes;
  partes.push_back(parte_de_texto(std::string(instrucao)));
  bool com_pdf = false;
  for (const auto& caminho : caminhos) {
    std::string bytes;
    QL_TENTAR(bytes, ler_o_arquivo(caminho));
    std::string nome = nome_do_arquivo(caminho);
    if (nome.empty()) nome = kNomeDoLaudoSemNome;
    const ReportFileType tipo = detect_file_type(bytes, nome);
    if (tipo == ReportFileType::Pdf) {
      if (hospedado) {
        partes.push_back(parte_de_pdf(nome, bytes));
        com_pdf = true;
        continue;
      }
      // The kind is settled already: the text layer of the bytes in hand.
      const auto texto = texto_do_pdf_em_memoria(bytes);
      if (!texto) return falha(mensagem_de_pdf_digitalizado(nome));
      partes.push_back(parte_do_texto_do_pdf(nome, *texto));
      continue;
    }
    if (tipo == ReportFileType::Heic || tipo == ReportFileType::Avif)
      QL_TENTAR(bytes, converter_foto_heic(caminho, tipo));
    std::string jpeg;
    QL_TENTAR(jpeg, preparar_foto(bytes));
    partes.push_back(parte_de_imagem(jpeg));
  }

  Json corpo = corpo_do_pedido_de_laudo(effective_model(ajustes), std::string(prompt),
                                        std::move(partes), com_pdf);
  RespostaDoModelo resposta;
  QL_TENTAR(resposta, enviar_ao_modelo(ajustes, std::move(corpo), opcoes));
  return ReportAnswer{std::move(resposta.content), std::move(resposta.model),
                      nomes_dos_arquivos(caminhos)};
}

}  // namespace quorlane
