#include "core/reports/csv.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/common/numbers.hpp"
#include "core/imports/blood_catalogue.hpp"
#include "core/imports/lab_units.hpp"
#include "core/imports/blood_records.hpp"
#include "core/records/history_queries.hpp"
#include "core/records/measures_index.hpp"

namespace quorlane {

namespace {

constexpr std::string_view kMarcaDeOrdem = "\xEF\xBB\xBF";

// Spreadsheet programs run a cell that begins with one of these as a formula.
bool comeca_como_formula(std::string_view texto) {
  if (texto.empty()) return false;
  switch (texto.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
      return true;
    default:
      return false;
  }
}

std::string juntar_linhas(const std::vector<std::string>& linhas) {
  std::string texto;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    if (i > 0) texto += '\n';
    texto += linhas[i];
  }
  return texto;
}

std::string dia_da_planilha(Dia d) {
  return formatar_dia(d, "%d/%m/%Y");
}

// The heading of each exam's column: its day and, where the day has more
// than one exam, its time (to the second where two of the day share the
// minute), as the page's follow-up table heads them.
std::vector<std::string> titulos_das_coletas(const std::vector<const Record*>& exames) {
  std::vector<std::string> titulos;
  for (const Record* e : exames) {
    std::size_t no_dia = 0, no_minuto = 0;
    for (const Record* outro : exames) {
      if (outro->measuredAt.dia != e->measuredAt.dia) continue;
      ++no_dia;
      if (outro->measuredAt.hora == e->measuredAt.hora && outro->measuredAt.minuto == e->measuredAt.minuto) ++no_minuto;
    }
    std::string titulo = dia_da_planilha(e->measuredAt.dia);
    if (no_dia > 1) titulo += " " + formatar_data_hora(e->measuredAt, no_minuto > 1 ? "%H:%M:%S" : "%H:%M");
    titulos.push_back(std::move(titulo));
  }
  return titulos;
}

}  // namespace

std::string csv_field(std::string_view texto) {
  std::string celula;
  if (comeca_como_formula(texto)) celula += '\'';
  celula += texto;
  if (celula.find_first_of(";\"\n") == std::string::npos) return celula;
  std::string citada = "\"";
  for (char c : celula) {
    if (c == '"') citada += '"';
    citada += c;
  }
  citada += '"';
  return citada;
}

std::string arquivo_de_planilha(std::string_view texto) {
  std::string conteudo(kMarcaDeOrdem);
  conteudo += texto;
  conteudo += '\n';
  return conteudo;
}

std::string build_export_table(const History& historico) {
  // One value a day, each in its series' unit.
  const auto series = uma_por_consulta(metric_series(historico));
  std::vector<std::string> linhas;
  std::string cabecalho = "Data";
  for (const auto& s : series) {
    cabecalho += ';';
    cabecalho += csv_field(s.unit.empty() ? s.label : s.label + " (" + s.unit + ")");
  }
  linhas.push_back(std::move(cabecalho));

  auto consultas = list_consultations(historico);
  std::reverse(consultas.begin(), consultas.end());  // oldest day first
  for (const auto& c : consultas) {
    std::string linha = dia_da_planilha(c.date);
    for (const auto& s : series) {
      linha += ';';
      // A blood value in its series' unit (converted, or in a column of its own).
      if (s.key.starts_with("sangue_")) {
        const auto p = std::ranges::find_if(s.points, [&](const SeriesPoint& x) { return x.at.dia == c.date; });
        if (p != s.points.end()) linha += (p->qualifier ? *p->qualifier + " " : "") + texto_do_resultado(p->value, s.unit);
        continue;
      }
      auto m = std::find_if(c.metrics.begin(), c.metrics.end(),
                            [&](const ConsultationMetric& cm) { return cm.key == s.key; });
      if (m != c.metrics.end()) linha += valor_com_unidade(m->value, m->unit);
    }
    linhas.push_back(std::move(linha));
  }
  return juntar_linhas(linhas);
}

std::string blood_results_csv(const std::vector<Record>& registros) {
  std::vector<const Record*> exames;
  for (const auto& r : registros)
    if (r.kind == RecordKind::blood) exames.push_back(&r);
  if (exames.empty()) return {};
  std::stable_sort(exames.begin(), exames.end(),
                   [](const Record* a, const Record* b) { return a->measuredAt < b->measuredAt; });

  // A row is a key in one unit (the catalogue's, where it converts the
  // unit a result came in: a ferritin in pmol/L stays a row of its own) and
  // the how-many-th result of it in its exam; a result in text has a row of
  // its label. A value none of its analyte can have in its unit (a count a
  // thousand times off an older version stored) has rows of its own, as it
  // has a series of its own.
  struct Linha {
    std::string key;  // the metric key, "!" before it apart; "#texto <label>" for a text result
    std::string unit;
    std::size_t ordem = 0;
    std::vector<std::string> rotulos;  // of its results, in order
    std::string referencia;
    std::vector<std::optional<std::string>> celulas;  // per exam, as written in `unit`
  };
  std::vector<Linha> linhas;
  std::unordered_map<std::string, std::size_t> ordens_da_chave;  // key|unit → rows
  std::unordered_map<std::string, std::size_t> no_exame;         // key|unit → results so far in the exam
  const auto linha_de = [&](const std::string& chave, const std::string& unidade, const std::string& rotulo,
                            std::size_t ordem) {
    auto l = std::find_if(linhas.begin(), linhas.end(), [&](const Linha& x) {
      return x.key == chave && x.unit == unidade && x.ordem == ordem;
    });
    if (l == linhas.end()) {
      linhas.push_back({chave, unidade, ordem, {}, {}, std::vector<std::optional<std::string>>(exames.size())});
      l = linhas.end() - 1;
      const std::string grupo = chave + "|" + unidade;
      ordens_da_chave[grupo] = std::max(ordens_da_chave[grupo], ordem + 1);
    }
    l->rotulos.push_back(rotulo);
    return l;
  };
  // Every value of a key in the unit the laboratory units compare it in.
  std::unordered_map<std::string, std::vector<std::pair<double, std::string>>> guardados;
  for (const Record* e : exames)
    for (const Metric& m : e->metrics) guardados[m.key].emplace_back(m.value, m.unit);
  std::unordered_map<std::string, std::vector<ValorComparavel>> comparaveis;
  for (const auto& [chave, valores] : guardados) comparaveis[chave] = valores_comparaveis(chave, valores);
  std::unordered_map<std::string, std::size_t> vistos;
  for (std::size_t e = 0; e < exames.size(); ++e) {
    no_exame.clear();
    const auto referencias = referencias_dos_resultados(*exames[e]);
    for (std::size_t k = 0; k < exames[e]->metrics.size(); ++k) {
      const Metric& m = exames[e]->metrics[k];
      const ValorComparavel v = comparaveis[m.key][vistos[m.key]++];
      const std::string chave = valor_de_sangue_comparavel(m.key, v.valor, v.unidade) ? m.key : "!" + m.key;
      const auto l = linha_de(chave, v.unidade, m.label, no_exame[chave + "|" + v.unidade]++);
      l->celulas[e] = (m.qualifier ? *m.qualifier + " " : "") + texto_do_resultado(v.valor, v.unidade);
      // The newest exam that prints a reference for the row's results gives
      // it: in the unit the row is in when the result came in it.
      if (referencias[k] && m.unit == v.unidade) l->referencia = exames[e]->details[*referencias[k]].value;
    }
    for (const auto& t : resultados_em_texto(*exames[e])) {
      const std::string chave = "#texto " + t.label;
      const auto l = linha_de(chave, "", t.label, no_exame[chave + "|"]++);
      l->celulas[e] = t.texto;
      if (t.referencia) l->referencia = *t.referencia;
    }
  }

  std::vector<std::string> texto;
  std::string cabecalho = "Exame;Unidade";
  for (const std::string& titulo : titulos_das_coletas(exames)) cabecalho += ";" + titulo;
  cabecalho += ";Referência do laboratório";
  texto.push_back(std::move(cabecalho));

  for (const auto& l : linhas) {
    // Results of the key that one exam holds more than once (no time
    // tells them apart), by their order in it.
    std::string rotulo = rotulo_comum(l.rotulos);
    if (ordens_da_chave[l.key + "|" + l.unit] > 1) rotulo += " (" + std::to_string(l.ordem + 1) + "ª dosagem)";
    if (l.key.starts_with('!')) rotulo += " (não comparável)";
    std::string linha = csv_field(rotulo) + ";" + csv_field(l.unit);
    for (const auto& c : l.celulas) {
      linha += ';';
      if (c) linha += csv_field(*c);
    }
    linha += ";" + csv_field(l.referencia);
    texto.push_back(std::move(linha));
  }
  return juntar_linhas(texto);
}

std::string measures_csv(const std::vector<IndexMeasureRow>& linhas_do_indice) {
  std::vector<std::string> linhas{"Paciente;Data;Hora;Exame;Medida;Valor;Unidade;Origem"};
  const std::string_view sangue = rotulo_do_tipo(RecordKind::blood);
  for (const auto& r : linhas_do_indice) {
    // A laboratory's result as it printed it, every other measure by its unit.
    const std::string valor = (r.qualifier ? *r.qualifier + " " : "") + (r.kind == sangue ? texto_do_resultado(r.value, r.unit) : valor_com_unidade(r.value, r.unit));
    linhas.push_back(csv_field(r.patient) + ";" + dia_da_planilha(r.measuredAt.dia) + ";" +
                     formatar_data_hora(r.measuredAt, "%H:%M") + ";" + csv_field(r.kind) + ";" +
                     csv_field(r.label) + ";" + valor + ";" +
                     csv_field(r.unit) + ";" + csv_field(r.source.value_or("")));
  }
  return juntar_linhas(linhas);
}

}  // namespace quorlane
