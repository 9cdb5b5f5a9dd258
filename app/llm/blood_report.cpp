#include "app/llm/blood_report.hpp"

#include "app/llm/report_request.hpp"
#include "core/common/text.hpp"
#include "core/llm/report_request.hpp"

namespace quorlane {

Resultado<BloodReportReading> ler_exame_de_sangue_com_ia(
    const ia::Settings& ajustes, const std::vector<std::filesystem::path>& caminhos,
    const OpcoesDoCliente& opcoes, std::vector<std::string>* textos) {
  std::string linhas;
  std::vector<bool> enviado(caminhos.size(), false);
  for (std::size_t i = 0; i < caminhos.size(); ++i) {
    const auto texto = texto_do_pdf(caminhos[i]);
    if (!texto) continue;
    if (textos) textos->push_back(*texto);
    for (const std::string& linha : selecionar_linhas_de_resultado(*texto)) {
      linhas += linha;
      linhas += '\n';
      enviado[i] = true;
    }
  }

  BloodReportReading leitura;
  std::string resposta;
  std::vector<std::string> avisos;
  if (so_espacos(linhas)) {
    ReportAnswer r;
    QL_TENTAR(r, ler_laudo_com_ia(ajustes, caminhos, BLOOD_REPORT_PROMPT,
                                  kInstrucaoDoExameDeSangue, opcoes));
    resposta = std::move(r.content);
    leitura.model = std::move(r.model);
    leitura.files = std::move(r.files);
  } else {
    leitura.fromText = true;
    leitura.sentCharacters = contar_caracteres(linhas);
    QL_VERIFICAR(check_ai_configured(ajustes));
    RespostaDoModelo r;
    QL_TENTAR(r, enviar_ao_modelo(ajustes, corpo_do_pedido_de_linhas(effective_model(ajustes), linhas),
                                  opcoes));
    resposta = std::move(r.content);
    leitura.model = std::move(r.model);
    leitura.files = nomes_dos_arquivos(caminhos);
    for (std::size_t i = 0; i < caminhos.size(); ++i)
      if (!enviado[i]) avisos.push_back(aviso_de_arquivo_nao_lido(leitura.files[i]));
  }
  QL_TENTAR(leitura.leitura, ler_resposta_do_exame_de_sangue(resposta));
  leitura.leitura.warnings.insert(leitura.leitura.warnings.begin(), avisos.begin(), avisos.end());
  return leitura;
}

}  // namespace quorlane
