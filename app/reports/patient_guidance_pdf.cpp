/*
 * Prints the patient handout from an OrientacoesDaConsulta whose contents are already chosen,
 * leaving out each section that has nothing to show. Sections flow down the page through the
 * document's cursor, with closing advice worded by whether a return is expected. The result is
 * saved under the folder lock the caller passes in.
 */
#include "app/reports/patient_guidance_pdf.hpp"

#include <vector>

#include "app/reports/pdf_writer.hpp"

namespace quorlane {

namespace {

// Also the size numeros_que_cabem measures with, so the fit is judged at the size drawn.
constexpr double kTexto = 11.0;  // the handout's running text

constexpr std::string_view kQuandoProcurar =
    "Se aparecer dor forte, vermelhidão, febre ou inchaço de um lado só, procure atendimento "
    "antes do retorno.";
// With no return to come to, the advice names none.
constexpr std::string_view kQuandoProcurarSemRetorno =
    "Se aparecer dor forte, vermelhidão, febre ou inchaço de um lado só, procure atendimento.";

// Label and value share one baseline, so the cursor goes down only after both. An empty list
// prints no title either.
void escrever_pares(DocumentoPdf& doc, std::string_view titulo,
                    const std::vector<LinhaDaOrientacao>& linhas) {
  if (linhas.empty()) return;
  escrever_titulo_de_secao(doc, titulo);
  for (const auto& l : linhas) {
    escrever_texto(doc, FonteDoPdf::regular, kTexto, kColunasMm[0], doc.cursor.y, l.label);
    // Not wrapped: a number too wide for the line is written as a power of ten.
    escrever_texto(doc, FonteDoPdf::regular, kTexto, kColunasMm[1], doc.cursor.y,
                   numeros_que_cabem(l.value, FonteDoPdf::regular, kTexto,
                                     kLimiteDireitoMm - kColunasMm[1]));
    descer(doc, 6.0);
  }
}

}  // namespace

std::string nome_das_orientacoes_pdf(Dia dia) {
  return "Orientacoes " + texto_do_dia(dia) + ".pdf";
}

Resultado<std::filesystem::path> escrever_orientacoes_pdf(const TravaDePasta& pasta,
                                                          std::string_view nome,
                                                          const ReportHeader& cabecalho,
                                                          const OrientacoesDaConsulta& o) {
  DocumentoPdf doc;
  QL_TENTAR(doc, novo_documento_pdf("Orientações — " + std::string(nome)));
  escrever_cabecalho_do_pdf(doc, cabecalho, "Orientações da consulta", nome, o.dia);

  if (o.conduta) {
    escrever_titulo_de_secao(doc, "O que combinamos hoje");
    quebrar_linhas(doc, *o.conduta, kTexto);
  }
  // A return date wins over sem_dia; the condition ensures that sem_dia holds a value whenever it
  // is read.
  if (o.retorno || o.sem_dia) {
    escrever_titulo_de_secao(doc, "Seu retorno");
    quebrar_linhas(doc, o.retorno ? texto_do_retorno(*o.retorno) : *o.sem_dia, kTexto);
  }
  if (!o.trazer.empty()) {
    escrever_titulo_de_secao(doc, "O que trazer na próxima consulta");
    // The bullet is part of the wrapped text, so further lines of an item start at the left
    // margin, under the bullet.
    for (const auto& item : o.trazer) quebrar_linhas(doc, "• " + item, kTexto);
  }
  escrever_pares(doc, "Suas medidas de hoje", o.medidas);
  escrever_pares(doc, "O que você contou hoje, de 0 a 10", o.sintomas);
  descer(doc, 4.0);
  // The closing advice whole on one page, never its last word alone.
  const std::string_view procurar = o.sem_retorno ? kQuandoProcurarSemRetorno : kQuandoProcurar;
  garantir_espaco(doc, altura_dos_paragrafos({{procurar, 9.5}}));
  // The size must match the one measured above, or the room reserved would not be the room used.
  quebrar_linhas(doc, procurar, 9.5);

  const std::string arquivo = nome_das_orientacoes_pdf(o.dia);
  // The caller's lock is used as it is; no other is taken here.
  QL_VERIFICAR(gravar_pdf(std::move(doc), pasta, arquivo));
  return pasta.pasta() / arquivo;
}

}  // namespace quorlane
