/*
 * Sorts the details of a clinical evaluation into findings and alerts and prints them as a
 * one-column-flow PDF. The document's cursor carries the position from one drawing call to the
 * next, so the order of the calls is the order on paper. Saving comes last because it takes the
 * document over.
 */
#include "app/reports/clinical_form_pdf.hpp"

#include <string>

#include "app/reports/pdf_writer.hpp"
#include "core/evaluations/clinical.hpp"
#include "core/patients/terms_of_use.hpp"

namespace quorlane {

namespace {

constexpr std::string_view kAviso =
    "Ficha de avaliação clínica. Os critérios apoiam, mas não substituem, o julgamento clínico; o "
    "diagnóstico de quorlane é clínico.";

}  // namespace

std::string nome_da_ficha_pdf(Dia dia) {
  return "Ficha clinica " + texto_do_dia(dia) + ".pdf";
}

Resultado<std::filesystem::path> escrever_ficha_pdf(const std::filesystem::path& pasta,
                                                    const ReportHeader& cabecalho,
                                                    std::string_view nome,
                                                    const ClinicalInput& ficha, Dia dia) {
  const CriteriaResult criterios = evaluate_clinical_criteria(ficha);
  std::vector<Detail> achados, alertas;
  for (auto& d : clinical_findings_details(ficha, criterios)) {
    // An alert whose text draws nothing (only emoji) leaves no title alone.
    if (d.label == "Atenção" && !desenha_algo(d.value)) continue;
    (d.label == "Atenção" ? alertas : achados).push_back(std::move(d));
  }

  DocumentoPdf doc;
  QL_TENTAR(doc, novo_documento_pdf("Ficha clínica — " + std::string(nome)));
  escrever_cabecalho_do_pdf(doc, cabecalho, "Ficha clínica", nome, dia);

  escrever_titulo_de_secao(doc, "Critérios clínicos");
  // Counted against the criteria assessed: 3 met of 5 assessed prints "3 de 5 critérios avaliados
  // estão presentes."
  quebrar_linhas(doc,
                 std::to_string(criterios.criteriaMet) + " de " +
                     std::to_string(criterios.criteriaAssessed) +
                     " critérios avaliados estão presentes.",
                 9.5);
  // escrever_tabela prints its title even for a table without rows, so an empty list must not
  // reach it.
  if (!achados.empty()) {
    // With no columns given, the table has no header row, here or on its continuation pages.
    TabelaDoPdf t{"Achados", std::nullopt, {}, {}};
    for (const auto& a : achados)
      t.linhas.push_back({{kColunasMm[0], a.label}, {kColunasMm[1], a.value}});
    escrever_tabela(doc, t);
  }
  if (!alertas.empty()) {
    escrever_titulo_de_secao(doc, "Atenção");
    for (const auto& a : alertas) quebrar_linhas(doc, a.value, 9.5);
  }
  // The gap comes before the measuring, so the room is checked from the disclaimer's own first
  // baseline.
  descer(doc, 4.0);
  // The disclaimer and the footer close the form together on one page.
  garantir_espaco(doc, altura_dos_paragrafos({{kAviso, 8.0}, {RODAPE, 8.0}}));
  quebrar_linhas(doc, kAviso, 8.0);
  quebrar_linhas(doc, RODAPE, 8.0);

  const auto caminho = pasta / nome_da_ficha_pdf(dia);
  // This overload locks the parent folder itself, after the document is serialised.
  QL_VERIFICAR(gravar_pdf(std::move(doc), caminho));
  return caminho;
}

}  // namespace quorlane
