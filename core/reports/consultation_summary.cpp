/*
 * Turns one consultation, or the comparison of two, into Portuguese text: each builder collects
 * finished lines in a vector and joins them at the end. Helpers make the pieces, and those for the
 * clinical and blood lines return no value when they have nothing to say, so the caller adds no
 * blank line. Measures are printed by looping over a fixed key list and looking up the matching
 * row, so the order comes from the list and not from the input. The lookups return pointers into
 * the caller's vectors, which must stay unchanged while a text is built.
 */
#include "core/reports/consultation_summary.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/common/numbers.hpp"
#include "core/common/text.hpp"
#include "core/imports/blood_catalogue.hpp"
#include "core/evaluations/symptoms.hpp"
#include "core/imports/blood_records.hpp"
#include "core/imports/reference_ranges.hpp"
#include "core/imports/results_by_sex.hpp"
#include "core/records/patient_name.hpp"
#include "core/reports/pdf_layout.hpp"

namespace quorlane {

// The extern declaration in the header gives this const external linkage; without it the list
// would be private to this translation unit.
const std::vector<std::string_view> SUMMARY_METRICS{
    "peso",          "imc",           "gordura",        "musculo",        "volume_pernas",
    "volume_diferenca", "us_pretibial_media", "cintura_quadril", "cintura_altura",
    "razao_pernas_tronco"};

// The ultrasensitive CRP, an assay of its own, is shown as the CRP was.
const std::vector<std::string_view> SUMMARY_BLOOD_ANALYTES{
    "hemoglobina", "ferritina", "saturacao_transferrina", "vitamina_d",
    "vitamina_b12", "tsh",      "hba1c",                  "pcr", "pcr_ultrassensivel"};

namespace {

// Indexed by the integer value of RecordKind, with no bounds check, so the entries must keep the
// enum's order and a new kind needs its entry here.
constexpr std::array<std::string_view, 10> kTiposMinusculos{
    "bioimpedância", "DEXA",            "volume de perna", "fita métrica", "ultrassom",
    "ficha clínica", "exame de sangue", "sintomas",        "Evorix",       "Contorno"};

std::string dia_br(Dia d) { return formatar_dia(d, "%d/%m/%Y"); }

// The leading space belongs to the unit, so a measure without one ends right after its number.
std::string parte_da_unidade(std::string_view unidade) {
  return unidade.empty() ? std::string() : " " + std::string(unidade);
}

// The separator goes before each part but the first: an empty list gives an empty string and a
// single part stands alone.
std::string juntar(const std::vector<std::string>& partes, std::string_view separador) {
  std::string saida;
  for (std::size_t i = 0; i < partes.size(); ++i) {
    if (i) saida += separador;
    saida += partes[i];
  }
  return saida;
}

std::string inteiro(double valor) { return numero_com_virgula(valor, 0); }

const ConsultationMetric* linha_da_chave(const std::vector<ConsultationMetric>& linhas,
                                         std::string_view chave) {
  for (const auto& l : linhas)
    if (l.key == chave) return &l;
  return nullptr;
}

const Detail* primeiro_detalhe(const Record& r, std::string_view rotulo) {
  for (const auto& d : r.details)
    if (d.label == rotulo) return &d;
  return nullptr;
}

// Reads the first clinical record only. Each part is optional, and a record that yields none gives
// no line.
std::optional<std::string> linha_clinica(const std::vector<Record>& registros) {
  const Record* ficha = nullptr;
  for (const auto& r : registros)
    if (r.kind == RecordKind::clinical) {
      ficha = &r;
      break;
    }
  if (!ficha) return std::nullopt;
  std::vector<std::string> partes;
  if (const auto* d = primeiro_detalhe(*ficha, "Tipo")) partes.push_back("quorlane tipo " + d->value);
  if (const auto* d = primeiro_detalhe(*ficha, "Estágio")) partes.push_back("estágio " + d->value);
  // Having the detail is enough here; its value is not read.
  if (primeiro_detalhe(*ficha, "Linfedema associado")) partes.emplace_back("com linfedema associado");
  if (const auto* m = primeira_metrica(*ficha, "criterios_clinicos")) {
    // One suffix serves all three words: 1 gives "1 critério clínico presente", 3 gives "3
    // critérios clínicos presentes". Zero takes the plural too.
    const std::string s = m->value == 1 ? "" : "s";
    partes.push_back(inteiro(m->value) + " critério" + s + " clínico" + s + " presente" + s);
  }
  if (const auto* d = primeiro_detalhe(*ficha, "Comorbidades"))
    partes.push_back("comorbidades: " + d->value);
  std::vector<std::string> atencao;
  // Unlike the details above, where the first match wins, each "Atenção" is kept. They are joined
  // by "; " because the outer parts are joined by commas.
  for (const auto& d : ficha->details)
    if (d.label == "Atenção") atencao.push_back(d.value);
  if (!atencao.empty()) partes.push_back("atenção: " + juntar(atencao, "; "));
  if (partes.empty()) return std::nullopt;
  return capitalizar(juntar(partes, ", ")) + ".";
}

std::string item_da_medida(const ConsultationMetric& l) {
  // The decimals are chosen from the current value and used for the change as well, so both
  // numbers show the same precision.
  const int casas = casas_por_unidade(l.value, l.unit);
  const std::string unidade = parte_da_unidade(l.unit);
  std::string item = lowercase_first_unless_acronym(l.label) + " " +
                     numero_com_virgula(l.value, casas) + unidade;
  // A change too large for a number ("inf") is not written.
  if (l.change && std::isfinite(*l.change) && l.previousAt) {
    item += " (" + com_sinal(*l.change, numero_com_virgula(*l.change, casas)) + unidade + " desde " +
            dia_br(l.previousAt->dia);
    // Strictly more than 365 days: 365 is not marked, 366 is. The change is still printed, and an
    // unknown age gets no mark.
    if (l.previousDays && *l.previousDays > 365) item += ", exame antigo";
    item += ')';
  }
  return item;
}

// The newest result of the key: the day's results come in collection
// order, each collection's in its own, so the last one is the latest.
const Metric* ultima_metrica(const Record& r, std::string_view chave) {
  for (auto m = r.metrics.rbegin(); m != r.metrics.rend(); ++m)
    if (m->key == chave) return &*m;
  return nullptr;
}

std::optional<std::string> linha_do_sangue(const Record& sangue, std::optional<Sex> sexo) {
  // Each result against its own reference, for this patient: "above",
  // "below" (and whether past a critical limit), or none.
  const auto referencias = referencias_dos_resultados(sangue);
  const auto posicao = [&](const Metric& m) -> std::optional<AvaliacaoDoResultado> {
    // The index comes from the address, so m must be an element of sangue.metrics itself. A copy
    // would make this subtraction undefined.
    const auto k = static_cast<std::size_t>(&m - sangue.metrics.data());
    if (!referencias[k]) return std::nullopt;
    const auto a = avaliar_com_criticos(resultado_da_metrica(m), sangue.details[*referencias[k]].value, sexo);
    // A result within its reference is treated like one that could not be rated, so a value
    // returned from here means outside the reference.
    if (!a || a->posicao == "within") return std::nullopt;
    return a;
  };
  // Only "above" and what is left after "within" was dropped reach the suffix, for example
  // "(abaixo da referência, valor crítico)".
  const auto item = [&](const Metric& m) {
    std::string t = lowercase_first_unless_acronym(m.label) + " " + texto_da_metrica(m);
    if (const auto a = posicao(m))
      t += std::string(a->posicao == "above" ? " (acima da referência" : " (abaixo da referência") +
           (a->critico ? ", valor crítico)" : ")");
    return t;
  };
  std::vector<std::string> itens;
  // Results already named are remembered by address, not by key. If the 09:00 haemoglobin is
  // normal and the 07:00 one is low, the first pass names the later and the next pass still names
  // the earlier.
  std::vector<const Metric*> ditos;
  for (const auto analito : SUMMARY_BLOOD_ANALYTES)
    if (const auto* m = ultima_metrica(sangue, "sangue_" + std::string(analito))) {
      itens.push_back(item(*m));
      ditos.push_back(m);
    }
  // Every other result outside its reference is named too: a creatinine of
  // 5,0 is no "e mais 7 resultados".
  for (const auto& m : sangue.metrics)
    if (std::ranges::find(ditos, &m) == ditos.end() && posicao(m)) {
      itens.push_back(item(m));
      ditos.push_back(&m);
    }
  // So is a result in words outside its reference as its number would be
  // ("hemoglobina (urina) ++" beside "Negativo", "anti-HBs não reagente"
  // beside "Reagente"; never a reactive IgG of a past infection).
  for (const auto& t : resultados_em_texto(sangue)) {
    const auto a = t.referencia ? avaliar_resultado_em_texto(t.texto, *t.referencia, "sangue_" + t.label) : std::nullopt;
    if (a && *a != "within")
      itens.push_back(lowercase_first_unless_acronym(t.label) + " " + t.texto + " (fora da referência)");
  }
  // Results rated only with her sex, while it is not known, are said to be
  // unrated, even when nothing else of the collection is named.
  const std::size_t sem_o_sexo = resultados_sem_o_sexo(sangue, sexo);
  // With nothing named and nothing waiting on the sex, the whole line is dropped, even if the
  // record holds results.
  if (itens.empty() && sem_o_sexo == 0) return std::nullopt;
  // The results in text ("Nitrito negativo") count among those left out.
  const std::size_t resto = sangue.metrics.size() + resultados_em_texto(sangue).size() - itens.size();
  std::string linha = "Exames de sangue de " + dia_br(sangue.measuredAt.dia) + ": ";
  // Reached without items only when some result lacks the sex; the line then gives the bare count,
  // and the notice follows as its own sentence.
  if (itens.empty())
    linha += resto == 1 ? "1 resultado" : std::to_string(resto) + " resultados";
  else if (resto == 1)
    linha += juntar(itens, "; ") + "; e mais 1 resultado";
  else if (resto > 1)
    linha += juntar(itens, "; ") + "; e mais " + std::to_string(resto) + " resultados";
  else
    linha += juntar(itens, "; ");
  linha += ".";
  if (sem_o_sexo > 0) linha += " " + aviso_sem_o_sexo(sem_o_sexo);
  return linha;
}

}  // namespace

std::string_view rotulo_minusculo_do_tipo(RecordKind k) {
  return kTiposMinusculos[static_cast<std::size_t>(k)];
}

std::string lowercase_first_unless_acronym(std::string_view rotulo) {
  // Works on whole characters because an accented capital takes more than one byte in UTF-8, and
  // cutting by bytes would split it.
  const auto caracteres = para_caracteres(rotulo);
  // Needed before the cut below: substr(1) on an empty text throws.
  if (caracteres.empty()) return {};
  int maiusculas_contadas = 0;
  for (const char32_t c : caracteres)
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE)) ++maiusculas_contadas;
  // Capitals are counted across the whole label, so "Vitamina D", with two, is returned unchanged
  // just like "IMC".
  if (maiusculas_contadas >= 2) return std::string(rotulo);
  return minusculas(de_caracteres(caracteres.substr(0, 1))) + de_caracteres(caracteres.substr(1));
}

std::vector<std::string> symptom_summary_lines(const std::vector<ConsultationMetric>& linhas) {
  std::vector<std::string> itens;
  for (const auto& l : linhas) {
    // The short label doubles as the filter: a row whose key has none is not a symptom and is
    // skipped.
    const auto rotulo = symptom_short_label(l.key);
    if (!rotulo) continue;
    std::string item = std::string(*rotulo) + " " + inteiro(l.value);
    // A previous score more than 365 days old gives no change at all, while measures print theirs
    // marked as old. A previous score of unknown age is still compared.
    if (l.previous && (!l.previousDays || *l.previousDays <= 365))
      if (const auto mudanca = symptom_change_text(*l.previous, l.value)) item += " (" + *mudanca + ")";
    itens.push_back(std::move(item));
  }
  return itens;
}

std::vector<std::string> record_kind_labels(const std::vector<Record>& registros) {
  std::vector<std::string> itens;
  for (const auto& r : registros) {
    // Symptoms have a line of their own in the consultation summary.
    if (r.kind == RecordKind::symptoms) continue;
    std::string item(rotulo_minusculo_do_tipo(r.kind));
    if (r.source) {
      // The list puts its own full stop; a source that opens with the kind's
      // name ("Evorix — questionário …") is the item itself.
      std::string origem = aparar(*r.source);
      while (origem.ends_with('.')) origem.pop_back();
      // The kind's name must be the whole source or be followed by a space, so a longer word that
      // merely begins with it goes in brackets. The match is case-sensitive. Testing the equal
      // size first means compare only runs when there is a character to look at.
      const bool nomeia_o_tipo = origem.starts_with(item) && (origem.size() == item.size() ||
                                                               origem.compare(item.size(), 1, " ") == 0);
      if (nomeia_o_tipo)
        item = std::move(origem);
      else if (!origem.empty())
        item += " (" + origem + ")";
    }
    // Two tapes of one visit are one kind of exam in the list.
    if (std::ranges::find(itens, item) == itens.end()) itens.push_back(std::move(item));
  }
  return itens;
}

// The heading is always written; every other line appears only when its data exists, in the order
// below. A null sangue simply leaves out the blood line.
std::string consultation_summary(std::string_view nome, const Consultation& consulta,
                                 const Record* sangue, std::optional<Sex> sexo) {
  std::vector<std::string> linhas;
  const std::string paciente = aparar(nome);
  linhas.push_back(paciente.empty() ? "Consulta de " + dia_br(consulta.date) + "."
                                    : paciente + " — consulta de " + dia_br(consulta.date) + ".");
  if (auto l = linha_clinica(consulta.records)) linhas.push_back(std::move(*l));
  if (const auto itens = symptom_summary_lines(consulta.metrics); !itens.empty())
    linhas.push_back("Sintomas nas últimas 4 semanas (0 a 10): " + juntar(itens, "; ") + ".");
  if (const auto* e = linha_da_chave(consulta.metrics, "evorix_total")) {
    std::string l = "Evorix: " + inteiro(e->value) + " de 150";
    // The earlier total is shown whatever its age, with no mark for an old one.
    if (e->previous) l += " (antes " + inteiro(*e->previous) + ")";
    linhas.push_back(l + ".");
  }
  std::vector<std::string> medidas;
  for (const auto chave : SUMMARY_METRICS)
    if (const auto* l = linha_da_chave(consulta.metrics, chave)) medidas.push_back(item_da_medida(*l));
  if (!medidas.empty()) linhas.push_back("Medidas: " + juntar(medidas, "; ") + ".");
  if (const auto exames = record_kind_labels(consulta.records); !exames.empty())
    linhas.push_back("Exames: " + juntar(exames, "; ") + ".");
  // Notes from records of every kind are copied as written, one entry per record, with no full
  // stop added.
  for (const auto& r : consulta.records)
    if (r.note)
      linhas.push_back("Observação (" + std::string(rotulo_minusculo_do_tipo(r.kind)) + "): " + *r.note);
  if (sangue)
    if (auto l = linha_do_sangue(*sangue, sexo)) linhas.push_back(std::move(*l));
  if (consulta.plan)
    if (const std::string plano = aparar(*consulta.plan); !plano.empty()) linhas.push_back("Conduta: " + plano);
  return juntar(linhas, "\n");
}

std::string evolution_summary(std::string_view nome, const ConsultationComparison& comparacao) {
  std::vector<std::string> linhas;
  // Kept in lower case because it follows the patient's name; without a name it is capitalised.
  // The absolute value keeps the day count positive if the dates come in reverse.
  const std::string periodo = "evolução de " + dia_br(comparacao.from) + " a " + dia_br(comparacao.to) +
                              " (" + std::to_string(std::llabs(comparacao.days)) + " dias)";
  const std::string paciente = aparar(nome);
  linhas.push_back(paciente.empty() ? capitalizar(periodo) + "." : paciente + " — " + periodo + ".");
  for (const auto chave : SUMMARY_METRICS)
    for (const auto& l : comparacao.rows) {
      // Both values must exist past this point, since the lines below dereference them. Rows with
      // only one are named at the end.
      if (l.key != chave || !l.from || !l.to) continue;
      // The later value sets the decimals for both values and the change, so the figures can be
      // compared at a glance.
      const int casas = casas_por_unidade(*l.to, l.unit);
      const std::string unidade = parte_da_unidade(l.unit);
      // Without a stored change it is later minus earlier: from 80 to 76 gives -4.
      const double mudanca = l.change.value_or(*l.to - *l.from);
      std::string parte;
      // Only an exact zero says "sem mudança"; a tiny change that rounds to zero takes the next
      // branch and is printed as a number.
      if (mudanca == 0) {
        parte = " (sem mudança)";
      } else if (std::isfinite(mudanca)) {
        // The sign as the rounded text shows it: a change that rounds to zero has none.
        parte = " (" + com_sinal(mudanca, numero_com_virgula(mudanca, casas)) + unidade;
        // A percentage that is missing or not finite is left out, and the absolute change stays.
        if (l.changePercent && std::isfinite(*l.changePercent))
          parte += ", " + com_sinal(*l.changePercent, numero_com_virgula(*l.changePercent, 1)) + " %";
        parte += ")";
      }
      // Two values near the largest number differ by more than any number:
      // the line gives both values and no change rather than "inf".
      linhas.push_back(capitalizar(l.label) + ": " + numero_com_virgula(*l.from, casas) + unidade +
                       " para " + numero_com_virgula(*l.to, casas) + unidade + parte + ".");
      // One line per key: the first row with both values is used.
      break;
    }
  std::vector<std::string> so_uma;
  // Goes through all rows, not just the summary's keys, so a measure that has no line above can
  // still be named here.
  for (const auto& l : comparacao.rows)
    if (!l.from || !l.to) so_uma.push_back(lowercase_first_unless_acronym(l.label));
  if (!so_uma.empty()) linhas.push_back("Medido em só uma das consultas: " + juntar(so_uma, ", ") + ".");
  return juntar(linhas, "\n");
}

}  // namespace quorlane
