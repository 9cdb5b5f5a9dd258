#pragma once
// An exam report (one or more PDFs and photos) sent to the language model in
// one chat-completions request: the hosted service gets each PDF whole, a
// local server its text layer; photos go as JPEG. The reading commands of
// each report kind give the system prompt and the instruction and interpret
// the answer. Blocking: run it on the task pool.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/llm/chat_client.hpp"
#include "core/common/result.hpp"
#include "core/llm/ai_settings.hpp"

namespace quorlane {

struct ReportAnswer {
  std::string content;             // the answer as the model wrote it
  std::string model;               // the model that answered
  std::vector<std::string> files;  // nomes_dos_arquivos of every path given
};

// The text layer of a PDF: none when the file is no PDF (by its first bytes,
// else its name), cannot be read or opened (an encrypted one is tried with
// the empty password), or holds no more than 200 characters once trimmed.
// The text is returned untrimmed. Never fails.
std::optional<std::string> texto_do_pdf(const std::filesystem::path& caminho);

// Reads the files in order and sends them, after `instrucao`, with `prompt`
// as the system message. The first failure ends the call and nothing is
// sent: the settings' text (check_ai_configured), "escolha o PDF ou as fotos
// do laudo", "não consegui ler {path}: …", a scanned PDF for the local
// server, a photo that cannot be converted or prepared, then the client's.
[[nodiscard]] Resultado<ReportAnswer> ler_laudo_com_ia(
    const ia::Settings& ajustes, const std::vector<std::filesystem::path>& caminhos,
    std::string_view prompt, std::string_view instrucao, const OpcoesDoCliente& opcoes = {});

}  // namespace quorlane
