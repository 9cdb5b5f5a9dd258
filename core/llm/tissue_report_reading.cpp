#include "core/llm/tissue_report_reading.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "core/common/numbers.hpp"
#include "core/evaluations/measure_ranges.hpp"
#include "core/llm/answers.hpp"

namespace quorlane {

const std::string_view kPromptDoUltrassom =
    "You read subcutaneous ultrasound reports of the lower limbs and return data as JSON.\n"
    "Return ONLY a JSON object, no prose, with these keys:\n"
    "pretibial_right_mm, pretibial_left_mm: dermis-to-fascia thickness over the tibia\n"
    "anterior_thigh_right_mm, anterior_thigh_left_mm: anterior thigh thickness\n"
    "lateral_leg_right_mm, lateral_leg_left_mm: lateral leg thickness\n"
    "nkvt: qualitative classification if stated (\"normal\", 1, 2, 3 or 4)\n"
    "Rules:\n"
    "- Report subcutaneous thickness, never dermis alone, muscle or total limb.\n"
    "- Keep the unit printed in the report and do not convert; state numbers plainly.\n"
    "- Use null for any site or side not measured. Never copy one side onto the other.\n"
    "- Never guess or estimate a value that is not printed.";

const std::string_view kPromptDaDexa =
    "You read DXA (DEXA) body composition reports and return data as JSON.\n"
    "Return ONLY a JSON object, no prose, with these keys:\n"
    "total_g, legs_g, arms_g, trunk_g, android_g, gynoid_g: FAT MASS of each region\n"
    "bmi: body mass index if printed\n"
    "device: scanner make and model as printed (e.g. \"GE Lunar iDXA\", \"Hologic Horizon A\")\n"
    "exam_date: date of the scan in YYYY-MM-DD\n"
    "Rules:\n"
    "- Report FAT mass (fat tissue), never lean, bone or total mass.\n"
    "- legs_g and arms_g are the TOTAL of both legs and both arms.\n"
    "- Keep the unit printed in the report and do not convert; state numbers plainly.\n"
    "- Use null for anything not printed in the report. Never guess or estimate.\n"
    "- If several scans appear, use the most recent one.";

namespace {

// Answer keys of one item, in the order they are tried; unused places empty.
using ChavesDoItem = std::array<std::string_view, 4>;

template <class T>
struct ItemDoLaudo {
  std::string_view rotulo;
  ChavesDoItem chaves;
  std::optional<double> T::*campo;
};

const std::array<ItemDoLaudo<UltrasoundInput>, 6> kSitios{{
    {"Pré-tibial direita",
     {"pretibial_right_mm", "pretibialRightMm", "pretibial_right"},
     &UltrasoundInput::pretibialRightMm},
    {"Pré-tibial esquerda",
     {"pretibial_left_mm", "pretibialLeftMm", "pretibial_left"},
     &UltrasoundInput::pretibialLeftMm},
    {"Coxa anterior direita",
     {"anterior_thigh_right_mm", "anteriorThighRightMm", "thigh_right"},
     &UltrasoundInput::anteriorThighRightMm},
    {"Coxa anterior esquerda",
     {"anterior_thigh_left_mm", "anteriorThighLeftMm", "thigh_left"},
     &UltrasoundInput::anteriorThighLeftMm},
    {"Face lateral direita",
     {"lateral_leg_right_mm", "lateralLegRightMm", "lateral_right"},
     &UltrasoundInput::lateralLegRightMm},
    {"Face lateral esquerda",
     {"lateral_leg_left_mm", "lateralLegLeftMm", "lateral_left"},
     &UltrasoundInput::lateralLegLeftMm},
}};

const std::array<ItemDoLaudo<FatMasses>, 6> kRegioes{{
    {"Gordura total", {"total_g", "totalG", "total"}, &FatMasses::totalG},
    {"Gordura das pernas", {"legs_g", "legsG", "legs", "pernas"}, &FatMasses::legsG},
    {"Gordura dos braços", {"arms_g", "armsG", "arms", "bracos"}, &FatMasses::armsG},
    {"Gordura do tronco", {"trunk_g", "trunkG", "trunk", "tronco"}, &FatMasses::trunkG},
    {"Gordura androide", {"android_g", "androidG", "android", "androide"}, &FatMasses::androidG},
    {"Gordura ginoide", {"gynoid_g", "gynoidG", "gynoid", "ginoide"}, &FatMasses::gynoidG},
}};

constexpr std::string_view kRotuloDoGrau = "Classificação NKVT";
constexpr std::string_view kRotuloDoImc = "IMC";
constexpr ChavesDoItem kChavesDoImc{"bmi", "imc"};
constexpr std::array<std::string_view, 3> kChavesDoAparelho{"device", "aparelho", "scanner"};
constexpr std::array<std::string_view, 4> kChavesDaData{"exam_date", "examDate", "data", "date"};

constexpr std::string_view kForaDoEsperado = " está fora do esperado e não foi preenchido";

// The number of the first key whose value reads as one (a null or a text
// without digits passes on to the next key); kept only above zero and finite.
std::optional<double> numero_do_item(const Json& resposta, const ChavesDoItem& chaves) {
  if (!resposta.e_objeto()) return std::nullopt;
  for (const std::string_view chave : chaves) {
    if (chave.empty()) break;
    const Json* v = resposta.membro(chave);
    if (!v) continue;
    if (const auto n = answer_number(*v)) return utilizavel(*n) ? n : std::nullopt;
  }
  return std::nullopt;
}

template <class T>
std::array<std::optional<double>, 6> numeros_recebidos(const Json& resposta,
                                                       const std::array<ItemDoLaudo<T>, 6>& itens) {
  std::array<std::optional<double>, 6> numeros;
  for (std::size_t i = 0; i < itens.size(); ++i) numeros[i] = numero_do_item(resposta, itens[i].chaves);
  return numeros;
}

// The report is in the larger unit when its largest value is below the
// limit; one decision for every value, so a report that mixes units is
// converted as a whole.
bool na_unidade_maior(const std::array<std::optional<double>, 6>& numeros, double limite) {
  std::optional<double> maior;
  for (const auto& n : numeros)
    if (n) maior = std::max(maior.value_or(*n), *n);
  return maior && *maior < limite;
}

// The grade from "nkvt": a text, or a number written in plain decimals
// (2 as "2", 2.5 as "2.5").
std::optional<UltrasoundGrade> grau_da_resposta(const Json& resposta) {
  const Json* v = resposta.e_objeto() ? resposta.membro("nkvt") : nullptr;
  if (!v) return std::nullopt;
  if (v->e_texto()) return ultrasound_grade_from_text(v->texto());
  if (!v->e_numero()) return std::nullopt;
  char buf[400];
  const auto [fim, erro] =
      std::to_chars(buf, buf + sizeof buf, v->numero().valor, std::chars_format::fixed);
  if (erro != std::errc{}) return std::nullopt;
  return ultrasound_grade_from_text(std::string_view(buf, fim));
}

}  // namespace

Resultado<LeituraDeUltrassom> ler_resposta_de_ultrassom(std::string_view resposta) {
  Json json;
  QL_TENTAR(json, ler_json_da_resposta(resposta));
  const auto numeros = numeros_recebidos(json, kSitios);
  LeituraDeUltrassom l;
  l.convertedFromCm = na_unidade_maior(numeros, kLimiteDeCentimetros);
  for (std::size_t i = 0; i < kSitios.size(); ++i) {
    if (!numeros[i]) continue;
    const double mm = l.convertedFromCm ? *numeros[i] * 10 : *numeros[i];
    if (dentro_da_faixa_de_medida("thicknessMm", mm)) {
      l.measurements.*kSitios[i].campo = mm;
      l.filled.emplace_back(kSitios[i].rotulo);
    } else {
      l.warnings.push_back(std::string(kSitios[i].rotulo) + ": " + numero_com_ponto(mm, 1) + " mm" +
                           std::string(kForaDoEsperado));
    }
  }
  l.measurements.nkvt = grau_da_resposta(json);
  if (l.measurements.nkvt) l.filled.emplace_back(kRotuloDoGrau);
  if (l.filled.empty()) return falha("o modelo não encontrou espessura nenhuma no laudo");
  return l;
}

Resultado<LeituraDeDexa> ler_resposta_de_dexa(std::string_view resposta) {
  Json json;
  QL_TENTAR(json, ler_json_da_resposta(resposta));
  const auto numeros = numeros_recebidos(json, kRegioes);
  ContextoDasMassas contexto;
  contexto.quilogramas = na_unidade_maior(numeros, kLimiteDeQuilogramas);
  LeituraDeDexa l;
  for (std::size_t i = 0; i < kRegioes.size(); ++i)
    l.fat.*kRegioes[i].campo = report_mass_g(contexto, kRegioes[i].rotulo, numeros[i]);
  l.convertedFromKg = contexto.quilogramas;
  l.filled = std::move(contexto.preenchidos);
  l.warnings = std::move(contexto.avisos);

  if (const auto imc = numero_do_item(json, kChavesDoImc)) {
    if (dentro_da_faixa_de_medida("bmi", *imc)) {
      l.bmi = imc;
      l.filled.emplace_back(kRotuloDoImc);
    } else {
      l.warnings.push_back(std::string(kRotuloDoImc) + " " + numero_com_ponto(*imc, 1) +
                           std::string(kForaDoEsperado));
    }
  }
  if (l.filled.empty()) return falha("o modelo não encontrou nenhum valor no laudo");
  l.device = answer_first_text(json, kChavesDoAparelho);
  l.examDate = answer_first_text(json, kChavesDaData);
  return l;
}

Json escrever_leitura_de_ultrassom(const LeituraDeUltrassom& l, std::string_view modelo,
                                   const std::vector<std::string>& arquivos) {
  const UltrasoundInput& m = l.measurements;
  Json medidas = Json::objeto();
  medidas.com("pretibialRightMm", numero_ou_nulo(m.pretibialRightMm))
      .com("pretibialLeftMm", numero_ou_nulo(m.pretibialLeftMm))
      .com("anteriorThighRightMm", numero_ou_nulo(m.anteriorThighRightMm))
      .com("anteriorThighLeftMm", numero_ou_nulo(m.anteriorThighLeftMm))
      .com("lateralLegRightMm", numero_ou_nulo(m.lateralLegRightMm))
      .com("lateralLegLeftMm", numero_ou_nulo(m.lateralLegLeftMm));
  escrever_grau_nkvt(medidas, m.nkvt);
  Json o = Json::objeto();
  o.com("measurements", std::move(medidas))
      .com("filled", lista_de_textos(l.filled))
      .com("warnings", lista_de_textos(l.warnings))
      .com("convertedFromCm", l.convertedFromCm)
      .com("model", modelo)
      .com("files", lista_de_textos(arquivos));
  return o;
}

Json escrever_leitura_de_dexa(const LeituraDeDexa& l, std::string_view modelo,
                              const std::vector<std::string>& arquivos) {
  Json o = Json::objeto();
  escrever_massas_de_gordura(o, "fat", l.fat);
  o.com("bmi", numero_ou_nulo(l.bmi))
      .com("device", valor_ou_nulo(l.device))
      .com("examDate", valor_ou_nulo(l.examDate))
      .com("filled", lista_de_textos(l.filled))
      .com("warnings", lista_de_textos(l.warnings))
      .com("convertedFromKg", l.convertedFromKg)
      .com("model", modelo)
      .com("files", lista_de_textos(arquivos));
  return o;
}

}  // namespace quorlane
