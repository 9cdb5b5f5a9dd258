#include "app/reports/consultation_report_pdf.hpp"

#include "app/llm/report_photos.hpp"
#include "app/reports/pdf_writer.hpp"
#include "core/common/files.hpp"
#include "core/common/text.hpp"
#include "core/evaluations/evorix.hpp"
#include "core/evaluations/symptoms.hpp"
#include "core/imports/results_by_sex.hpp"
#include "core/patients/terms_of_use.hpp"
#include "core/reports/consultation_report.hpp"

namespace quorlane {

namespace {

constexpr std::string_view kAviso =
    "Valores de bioimpedância, ultrassom e volumes são estimativas e apoiam, mas não substituem, a "
    "avaliação clínica. Exames comparados ao longo do tempo devem ser feitos no mesmo aparelho e "
    "nas mesmas condições.";

// The photo is printed this wide, its height by its proportions; the
// embedded JPEG is never larger than this on its longer side.
constexpr double kLarguraDaFotoMm = 70.0;
constexpr int kLadoMaximoDaFotoDoLaudo = 900;

using Celulas = std::vector<CelulaDaTabela>;

void escrever_evorix(DocumentoPdf& doc, const ConsultationMetric& total) {
  escrever_titulo_de_secao(doc, "Evorix");
  quebrar_linhas(doc, texto_do_evorix(total), 9.5);
  quebrar_linhas(doc, kCitacaoDoEvorix, 8.0);
}

void escrever_sintomas(DocumentoPdf& doc, const std::vector<const ConsultationMetric*>& linhas) {
  TabelaDoPdf t{"Sintomas nas últimas 4 semanas (0 a 10)",
                std::nullopt,
                {{kColunasMm[0], "Sintoma"},
                 {kColunasMm[1], "Hoje"},
                 {kColunasMm[2], "Antes"},
                 {kColunasMm[3], "Leitura"}},
                {}};
  for (const auto* l : linhas) {
    std::string leitura;
    if (l->previous) leitura = symptom_change_text(*l->previous, l->value).value_or("");
    t.linhas.push_back({{kColunasMm[0], l->label},
                        {kColunasMm[1], numero_inteiro(l->value)},
                        {kColunasMm[2], texto_do_sintoma_anterior(*l)},
                        {kColunasMm[3], std::move(leitura)}});
  }
  escrever_tabela(doc, t);
}

// Each blood result of the day carries the mark the blood table prints beside it.
void escrever_medidas(DocumentoPdf& doc, const std::vector<ConsultationMetric>& linhas,
                      const std::vector<LinhaDeSangue>& sangue) {
  const std::vector<std::string> marcas = marcas_das_medidas(linhas, sangue);
  bool quatro_colunas = false;
  for (const auto& l : linhas) quatro_colunas = quatro_colunas || l.change.has_value();
  TabelaDoPdf t{
      "Medidas", std::nullopt, {{kColunasMm[0], "Medida"}, {kColunasMm[1], "Resultado"}}, {}};
  if (quatro_colunas) {
    t.colunas.push_back({kColunasMm[2], "Anterior"});
    t.colunas.push_back({kColunasMm[3], "Variação"});
  }
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const auto& l = linhas[i];
    Celulas c{{kColunasMm[0], l.label}, {kColunasMm[1], texto_do_valor(l) + marcas[i]}};
    if (quatro_colunas) {
      c.push_back({kColunasMm[2], texto_do_valor_anterior(l)});
      c.push_back({kColunasMm[3], texto_da_variacao_da_medida(l)});
    }
    t.linhas.push_back(std::move(c));
  }
  escrever_tabela(doc, t);
}

void escrever_comparacao(DocumentoPdf& doc, const ConsultationComparison& comparacao) {
  TabelaDoPdf t{
      "Desde a consulta de referência (" + formatar_dia(comparacao.from, "%d/%m/%Y") + ", " +
          std::to_string(comparacao.days < 0 ? -comparacao.days : comparacao.days) + " dias)",
      std::nullopt,
      {{kColunasMm[0], "Medida"},
       {kColunasMm[1], "Referência"},
       {kColunasMm[2], "Agora"},
       {kColunasMm[3], "Variação"}},
      {}};
  for (const auto& r : comparacao.rows) {
    if (!r.from || !r.to) continue;
    const bool de_sangue = r.key.starts_with("sangue_");
    const std::optional<int> casas =
        de_sangue ? std::optional(casas_da_variacao_de_sangue(*r.from, *r.to)) : std::nullopt;
    t.linhas.push_back(
        {{kColunasMm[0], r.label},
         {kColunasMm[1], texto_da_medida(*r.from, r.unit, de_sangue)},
         {kColunasMm[2], texto_da_medida(*r.to, r.unit, de_sangue)},
         {kColunasMm[3],
          r.change ? texto_da_variacao(*r.change, r.unit, r.changePercent, casas) : std::string()}});
  }
  if (!t.linhas.empty()) escrever_tabela(doc, t);
}

// The chart's title in lines across the page: a long label or unit goes on
// in further lines rather than off the paper.
std::vector<std::string> linhas_do_titulo(const MetricSeries& serie) {
  return quebrar_na_largura(titulo_do_grafico(serie), FonteDoPdf::negrito, 9.0,
                            kLimiteDireitoMm - kMargemEsquerdaMm);
}

// What a chart takes from the cursor down, kept on one page: its title, the
// plot with its dates and the note on its bounds.
double altura_do_grafico(const MetricSeries& serie) {
  return kAlturaDoGraficoMm + static_cast<double>(linhas_do_titulo(serie).size() - 1) * 5.38 +
         static_cast<double>(notas_do_grafico(serie).size()) * kLinhaDaNotaMm;
}

void escrever_grafico(DocumentoPdf& doc, const MetricSeries& serie, bool primeiro) {
  // The dates under a chart sit low: the next chart's title keeps clear of them.
  if (!primeiro) descer(doc, kEspacoEntreGraficosMm);
  garantir_espaco(doc, altura_do_grafico(serie));
  bool primeira = true;
  for (const auto& linha : linhas_do_titulo(serie)) {
    if (!primeira) descer(doc, 5.38);
    primeira = false;
    escrever_texto(doc, FonteDoPdf::negrito, 9.0, kMargemEsquerdaMm, doc.cursor.y, linha);
  }
  descer(doc, 5.38);
  const auto grafico = montar_grafico(serie, doc.cursor.y);
  if (!grafico) return;
  for (const auto& g : grafico->grade) {
    tracar_linha(doc, {{32, g.y}, {192, g.y}}, 0.75, 0.5);
    escrever_texto(doc, FonteDoPdf::regular, 7.0, kMargemEsquerdaMm, g.y - 1, g.valor);
  }
  for (const auto& [de, ate] : grafico->faixas) tracar_linha(doc, {de, ate}, 0.75, 0.5);
  for (const auto& trecho : grafico->trechos)
    tracar_linha(doc, trecho, 0.0, grafico->largura_da_linha);
  const double m = grafico->meia_marca;
  if (m > 0)
    for (const auto& p : grafico->pontos)
      tracar_linha(doc,
                   {{p.x - m, p.y - m},
                    {p.x + m, p.y - m},
                    {p.x + m, p.y + m},
                    {p.x - m, p.y + m},
                    {p.x - m, p.y - m}},
                   0.0, grafico->largura_da_marca);
  for (const auto& limite : grafico->limites)
    tracar_linha(doc, triangulo_do_limite(limite), 0.0, grafico->largura_da_marca);
  const double y_das_datas = grafico->base - 4;
  escrever_texto(doc, FonteDoPdf::regular, 7.0, 32, y_das_datas, grafico->primeira_data);
  if (grafico->ultima_data)
    escrever_texto(doc, FonteDoPdf::regular, 7.0, 180, y_das_datas, *grafico->ultima_data);
  // The bounds' note, each line after the triangle of its side.
  double y = grafico->base - kNotaAbaixoDaBaseMm;
  for (const auto& nota : grafico->notas) {
    tracar_linha(doc, triangulo_do_limite({{kTrianguloDaNotaMm, y + 1.0}, nota.acima}), 0.0, 0.5);
    escrever_texto(doc, FonteDoPdf::regular, 7.0, kTextoDaNotaMm, y, nota.texto);
    y -= kLinhaDaNotaMm;
  }
  doc.cursor.y = grafico->base - 6 - static_cast<double>(grafico->notas.size()) * kLinhaDaNotaMm;
  descer(doc, 0.0);
}

// The photo as embedded; none when it cannot be read, is no image the
// decoder knows (HEIC among them) or cannot be encoded.
std::optional<std::string> jpeg_da_foto(const FotoDoLaudo& foto) {
  if (!foto.conteudo) return std::nullopt;
  auto jpeg = preparar_foto(*foto.conteudo, kLadoMaximoDaFotoDoLaudo);
  if (!jpeg) return std::nullopt;
  return std::move(*jpeg);
}

void escrever_foto(DocumentoPdf& doc, const FotoDoLaudo& foto) {
  const auto jpeg = jpeg_da_foto(foto);
  std::optional<CabecalhoJpeg> tamanho;
  if (jpeg)
    if (auto t = ler_cabecalho_jpeg(*jpeg); t && t->largura > 0) tamanho = *t;
  // A photo that cannot be shown leaves no title without a photo under it.
  if (!tamanho) return;
  const std::string legenda = substituir_utf8_invalido(foto.nome);
  // Under the caption's first line, what the rest of it takes.
  const double resto_da_legenda =
      static_cast<double>(quebrar_em_linhas(legenda, 8.0).size() - 1) * avanco_de_linha(8.0);
  // 70 mm wide by its proportions, made smaller to fit a page with its title
  // and caption when it is taller than that.
  double largura = kLarguraDaFotoMm;
  double altura = largura * tamanho->altura / tamanho->largura;
  const double maxima = kTopoDoTextoMm - kLimiteInferiorMm - kAlturaDoTituloDeSecaoMm - 3 -
                        resto_da_legenda;
  if (altura > maxima) {
    largura *= maxima / altura;
    altura = maxima;
  }
  // The title goes with the photo and its caption's first line.
  escrever_titulo_de_secao(doc, "Foto da consulta", altura + 3 + resto_da_legenda);
  if (!desenhar_jpeg(doc, *jpeg, kMargemEsquerdaMm, doc.cursor.y - altura, largura, altura))
    return;
  descer(doc, 3 + altura);
  quebrar_linhas(doc, legenda, 8.0);
}

void escrever_sangue(DocumentoPdf& doc, const Record& sangue,
                     const std::optional<std::string>& aviso, std::optional<Sex> sexo) {
  // Results rated only with the patient's sex, while it is not known, go
  // unmarked: the note under the title says so.
  std::optional<std::string> nota = aviso;
  if (const std::size_t sem_o_sexo = resultados_sem_o_sexo(sangue, sexo); sem_o_sexo > 0)
    nota = (aviso ? *aviso + " " : std::string()) + aviso_sem_o_sexo(sem_o_sexo);
  TabelaDoPdf t{
      "Exames de sangue (" + formatar_dia(sangue.measuredAt.dia, "%d/%m/%Y") + ")",
      std::move(nota),
      {{kColunasMm[0], "Exame"}, {kColunasMm[1], "Resultado"}, {kColunasMm[2], "Referência"}},
      {}};
  // Each result beside its own reference, tied to it by the result itself;
  // one outside it for this patient says on which side.
  for (const auto& l : linhas_de_sangue(sangue, sexo))
    t.linhas.push_back(
        {{kColunasMm[0], l.rotulo}, {kColunasMm[1], l.resultado + marca_do_resultado(l)}, {kColunasMm[2], l.referencia}});
  escrever_tabela(doc, t);
}

}  // namespace

std::string nome_do_laudo_pdf(Dia dia) {
  return "Laudo " + texto_do_dia(dia) + ".pdf";
}

Resultado<std::filesystem::path> escrever_laudo_pdf(
    const TravaDePasta& pasta, std::string_view nome, const ReportHeader& cabecalho,
    const Consultation& consulta, const std::vector<MetricSeries>& series,
    const std::optional<ConsultationComparison>& comparacao, const ExtrasDoLaudo& extras) {
  DocumentoPdf doc;
  QL_TENTAR(doc, novo_documento_pdf("Laudo da consulta — " + std::string(nome)));
  escrever_cabecalho_do_pdf(doc, cabecalho, "Laudo da consulta", nome, consulta.date);

  const Record* sangue =
      extras.sangue && (!extras.sangue->metrics.empty() || !resultados_em_texto(*extras.sangue).empty()) ? extras.sangue
                                                                                                          : nullptr;
  const LinhasDoLaudo linhas = separar_linhas_do_laudo(consulta.metrics);
  if (linhas.evorix) escrever_evorix(doc, *linhas.evorix);
  if (!linhas.sintomas.empty()) escrever_sintomas(doc, linhas.sintomas);
  if (!linhas.medidas.empty()) {
    static const std::vector<Record> kNenhum;
    const auto& registros = extras.registros ? *extras.registros : kNenhum;
    const auto do_sangue = sangue ? linhas_de_sangue(*sangue, extras.sexo) : std::vector<LinhaDeSangue>{};
    escrever_medidas(doc, linhas_de_medidas(linhas.medidas, sangue, consulta.date, registros), do_sangue);
  }
  if (comparacao) escrever_comparacao(doc, *comparacao);

  if (const auto com_grafico = series_com_grafico(series); !com_grafico.empty()) {
    escrever_titulo_de_secao(doc, "Evolução", altura_do_grafico(*com_grafico.front()));
    for (const auto* s : com_grafico) escrever_grafico(doc, *s, s == com_grafico.front());
  }

  // A section whose text draws nothing (only emoji) is left out, title and all.
  std::vector<std::string> achados;
  for (const auto* d : detalhes_da_avaliacao(consulta, sangue))
    if (std::string linha = d->label + ": " + d->value; desenha_algo(linha))
      achados.push_back(std::move(linha));
  if (!achados.empty()) {
    escrever_titulo_de_secao(doc, "Avaliação clínica");
    for (const auto& linha : achados) quebrar_linhas(doc, linha, 9.5);
  }
  for (const auto& r : consulta.records) {
    if (!r.note || !desenha_algo(*r.note)) continue;
    escrever_titulo_de_secao(doc,
                             "Observação · " + std::string(rotulo_do_tipo_no_laudo(r.kind)));
    quebrar_linhas(doc, *r.note, 9.5);
  }

  if (extras.foto) escrever_foto(doc, *extras.foto);
  if (sangue) escrever_sangue(doc, *sangue, extras.aviso_do_sangue, extras.sexo);
  if (consulta.plan && desenha_algo(*consulta.plan)) {
    escrever_titulo_de_secao(doc, "Conduta");
    quebrar_linhas(doc, aparar(*consulta.plan), 9.5);
  }

  escrever_titulo_de_secao(doc, "Origem dos dados");
  for (const auto& r : consulta.records) quebrar_linhas(doc, linha_de_origem(r), 9.0);
  if (extras.pendencias) {
    descer(doc, 4.0);
    quebrar_linhas(doc, *extras.pendencias, 8.5);
  }
  descer(doc, 4.0);
  // The disclaimer and the footer close the report together on one page.
  garantir_espaco(doc, altura_dos_paragrafos({{kAviso, 8.0}, {RODAPE, 8.0}}));
  quebrar_linhas(doc, kAviso, 8.0);
  quebrar_linhas(doc, RODAPE, 8.0);

  const std::string arquivo = nome_do_laudo_pdf(consulta.date);
  QL_VERIFICAR(gravar_pdf(std::move(doc), pasta, arquivo));
  return pasta.pasta() / arquivo;
}

}  // namespace quorlane
