#pragma once
// The request that carries an exam report (PDFs and photos) to the language
// model: the file names the answer lists, the message parts, the body and
// the texts of its failures. Reading the files and sending live in
// app/llm/report_request.
//
// Every object of the body is built with its members in ascending order of
// their names ("messages" before "model", "text" before "type"), the order
// the servers have always been sent.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.hpp"

namespace quorlane {

inline constexpr std::string_view kSemArquivosDoLaudo = "escolha o PDF ou as fotos do laudo";
// What the parts call a file whose path has no file name.
inline constexpr std::string_view kNomeDoLaudoSemNome = "laudo";
// A PDF whose trimmed text has no more characters than this counts as scanned.
inline constexpr std::size_t kMinimoDeTextoDoPdf = 200;

// --- File names ------------------------------------------------------------------------

// The file name of a path as text (ill-formed UTF-8 becomes U+FFFD); empty
// when the path has none ("/", "pasta/", "..").
std::string nome_do_arquivo(const std::filesystem::path& caminho);

// nome_do_arquivo of each path, in order.
std::vector<std::string> nomes_dos_arquivos(const std::vector<std::filesystem::path>& caminhos);

// --- The request -----------------------------------------------------------------------

// Whether a PDF's extracted text is a text layer: more than 200 characters
// (Unicode scalar values) once trimmed.
bool tem_camada_de_texto(std::string_view texto);

Json parte_de_texto(std::string texto);
// A photo as "data:image/jpeg;base64,…".
Json parte_de_imagem(std::string_view jpeg);
// A whole PDF as a file part, for the hosted service's PDF reader.
Json parte_de_pdf(std::string nome, std::string_view pdf);
// A PDF's text layer, for a server that cannot read PDF files.
Json parte_do_texto_do_pdf(std::string_view nome, std::string_view texto);

// The chat-completions body: the system prompt, then the user's parts;
// temperature the integer 0, a JSON-object answer, and the hosted service's
// PDF reader ("plugins") when a part is a PDF file.
Json corpo_do_pedido_de_laudo(std::string modelo, std::string prompt, Json::Lista partes,
                              bool com_pdf);

// "{name} é PDF digitalizado, e servidor local não lê PDF. …"
std::string mensagem_de_pdf_digitalizado(std::string_view nome);

}  // namespace quorlane
