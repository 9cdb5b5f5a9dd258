// Every line of the laboratory sample (a copy of the shared lab-corpus
// table, tests/fixtures/lab_corpus/resultados.tsv) through the real road: the
// model answering the line over the fake model server, the blood reading,
// the rating the page asks for with the patient's sex (conferir_referencias)
// and the store. A row is right when the value is the one the physician
// reads and the rating is the physician's; unrated (no rating) is allowed
// but counted; anything else is wrong. The counts are printed.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/records/preferences.hpp"
#include "core/common/json.hpp"
#include "core/imports/blood_catalogue.hpp"
#include "core/imports/lab_units.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/fake_llm_server.hpp"
#include "tests/support/lab_reading.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/tiny_pdf.hpp"

namespace quorlane {
namespace {

struct Linha {
  std::string id, nome, valor, unidade, referencia, sexo, esperado, unidade_esperada, avaliacao, nota;
};

std::vector<std::string> campos(const std::string& linha) {
  std::vector<std::string> r;
  std::string campo;
  std::istringstream in(linha);
  while (std::getline(in, campo, '\t')) r.push_back(campo);
  if (!linha.empty() && linha.back() == '\t') r.emplace_back();
  return r;
}

// "\n" written as two characters in the table is a line break of the reference.
std::string com_quebras(std::string t) {
  for (std::size_t i; (i = t.find("\\n")) != std::string::npos;) t.replace(i, 2, "\n");
  return t;
}

std::vector<Linha> ler_tabela(const std::string& arquivo) {
  std::ifstream in(std::string(QUORLANE_FIXTURES) + "/lab_corpus/" + arquivo);
  std::vector<Linha> r;
  std::string linha;
  std::getline(in, linha);  // the header
  while (std::getline(in, linha)) {
    if (linha.empty()) continue;
    const auto c = campos(linha);
    EXPECT_EQ(c.size(), 10u) << linha;
    if (c.size() != 10) continue;
    r.push_back({c[0], c[1], c[2], c[3], com_quebras(c[4]), c[5], c[6], c[7], c[8], c[9]});
  }
  return r;
}

// The factor that takes a count in this unit to per mm³; none for a unit
// that counts nothing.
std::optional<double> por_mm3(std::string_view unidade) {
  const std::string u = normalize_unit(unidade);
  static const std::map<std::string, double> fatores{
      {"/mm3", 1},          {"/mm", 1},           {"/ul", 1},           {"mil/mm3", 1e3},    {"mil/mm", 1e3},
      {"10/ul", 1e3},       {"x10/ul", 1e3},      {"10^3/ul", 1e3},     {"mil/ul", 1e3},     {"k/ul", 1e3},
      {"10^9/l", 1e3},      {"milhoes/mm3", 1e6}, {"milhoes/mm", 1e6},  {"10^6/ul", 1e6},    {"x10^6/ul", 1e6},
  };
  if (const auto f = fatores.find(u); f != fatores.end()) return f->second;
  return std::nullopt;
}

bool mesmo_numero(double a, double b) {
  if (a == 0 || b == 0) return a == b;
  return std::fabs(a - b) <= 1e-6 * std::max(std::fabs(a), std::fabs(b));
}

const char* sexo_do_pedido(const std::string& s) {
  return s == "F" ? "female" : s == "M" ? "male" : nullptr;
}

class AmostraDoLaboratorio : public teste::ComLaboratorio {
 protected:
  void SetUp() override {
    ComLaboratorio::SetUp();
    laudo_ = raiz_ / "laudo.pdf";
    teste::escrever_arquivo(laudo_, teste::pdf_com_texto({"LABORATÓRIO SÃO LUCAS - Análises Clínicas",
                                                          "Paciente: Amostra Laboratório   Data da coleta: 05/03/2025",
                                                          "Sódio 140 mEq/L 135 a 145", "Leucócitos 6.500 /mm3 4.000 a 11.000",
                                                          "Responsável técnico: Dr. João Pereira CRM 12345"}));
  }

  // The row as the model answers it, beside a sodium that keeps every
  // reading from being empty.
  Json ler(const Linha& l) {
    Json r = Json::objeto().com("name", l.nome).com("value", l.valor);
    if (!l.unidade.empty()) r.com("unit", l.unidade);
    if (!l.referencia.empty()) r.com("reference", l.referencia);
    Json resultados = Json::lista();
    resultados.acrescentar(std::move(r));
    resultados.acrescentar(Json::objeto().com("name", "Sódio").com("value", "140").com("unit", "mEq/L"));
    servidor_.roteiro({teste::resposta_do_chat(
        escrever_compacto(Json::objeto().com("collected_at", "2025-03-05").com("results", std::move(resultados))))});
    const Resposta lida = chamar("ler_exame_de_sangue",
                                 escrever_compacto(Json::objeto().com("caminhos", Json::lista().acrescentar(laudo_.string()))));
    EXPECT_TRUE(lida.sucesso) << l.id << ": " << lida.json;
    return lida.sucesso ? *ler_json(lida.json) : Json();
  }

  std::optional<std::string> avaliar(const Json& resultado, const std::string& sexo) {
    Json item = teste::item_para_conferir(resultado);
    Json args = Json::objeto().com("itens", Json::lista().acrescentar(std::move(item)));
    if (const char* s = sexo_do_pedido(sexo))
      args.com("sexo", s);
    else
      args.com("sexo", Json());
    const Resposta r = chamar("conferir_referencias", escrever_compacto(args));
    EXPECT_TRUE(r.sucesso) << r.json;
    if (!r.sucesso) return std::nullopt;
    const Json v = *ler_json(r.json);
    if (v.elementos().empty() || !v.elementos()[0].e_texto()) return std::nullopt;
    // Past a critical limit is outside on that side, and more.
    std::string nota = v.elementos()[0].texto();
    if (nota.starts_with("critical_")) nota.erase(0, std::string_view("critical_").size());
    return nota;
  }

  void conferir_tabela(const std::string& arquivo, std::size_t linhas);

  std::filesystem::path laudo_;
};

void AmostraDoLaboratorio::conferir_tabela(const std::string& arquivo, std::size_t linhas) {
  const std::vector<Linha> tabela = ler_tabela(arquivo);
  ASSERT_GE(tabela.size(), linhas);
  int certas = 0, sem_avaliacao = 0, deixadas = 0;
  std::vector<std::string> erradas;
  Json guardar = Json::lista();
  std::vector<std::pair<const Linha*, Json>> lidas;

  for (const Linha& l : tabela) {
    const Json leitura = ler(l);
    if (!leitura.e_objeto()) {
      erradas.push_back(l.id + ": a leitura falhou");
      continue;
    }
    const auto& resultados = leitura.membro("results")->elementos();
    const Json* r = resultados.size() == 2 ? &resultados[0] : nullptr;
    const auto& avisos = leitura.membro("warnings")->elementos();
    const bool nomeado = std::any_of(avisos.begin(), avisos.end(), [&](const Json& a) {
      return a.texto().find(l.nome) != std::string::npos;
    });
    const auto errada = [&](const std::string& porque) {
      erradas.push_back(l.id + " (" + l.nota + "): " + porque +
                        (r ? " · " + escrever_compacto(*r) : " · deixado de fora: " + escrever_compacto(*leitura.membro("warnings"))));
    };

    // The value.
    if (l.esperado == "fora") {
      if (r) {
        errada("devia ficar de fora");
        continue;
      }
      if (!nomeado) {
        errada("deixado de fora sem aviso que o nomeie");
        continue;
      }
      ++deixadas;
      continue;
    }
    if (l.esperado == "texto") {
      if (r && r->membro("value")->e_numero()) {
        errada("resultado em texto guardado como número");
        continue;
      }
      if (!r) {
        ++deixadas;
        continue;
      }
    } else {
      if (!r || !r->membro("value")->e_numero()) {
        errada("o valor " + l.esperado + " " + l.unidade_esperada + " não foi lido");
        continue;
      }
      double lido = r->membro("value")->numero().valor;
      double esperado = std::stod(l.esperado);
      const std::string unidade = r->membro("unit")->texto();
      const auto f_lido = por_mm3(unidade), f_esperado = por_mm3(l.unidade_esperada);
      bool unidade_certa = normalize_unit(unidade) == normalize_unit(l.unidade_esperada);
      if (f_lido && f_esperado) {
        lido *= *f_lido;
        esperado *= *f_esperado;
        unidade_certa = true;
      } else if (const BloodItem* item = item_da_metrica("sangue_" + r->membro("key")->texto())) {
        // The catalogue's own unit written another way ("mL/min" for an eGFR).
        const auto c = convert_blood_unit(item->key, 1, l.unidade_esperada);
        unidade_certa = unidade_certa || (c && !c->converted && c->unit == unidade);
      }
      if (!mesmo_numero(lido, esperado) || !unidade_certa) {
        errada("o médico lê " + l.esperado + " " + l.unidade_esperada);
        continue;
      }
    }

    // The rating.
    // A result in text has no number to rate.
    const std::optional<std::string> avaliacao =
        r->membro("value")->e_numero() ? avaliar(*r, l.sexo) : std::nullopt;
    if (l.avaliacao == "-" && avaliacao) {
      errada("nenhuma avaliação cabe aqui, veio " + *avaliacao);
      continue;
    }
    if (avaliacao && *avaliacao != l.avaliacao) {
      errada("o médico avalia " + l.avaliacao + ", veio " + *avaliacao);
      continue;
    }
    if (!avaliacao && l.avaliacao != "-") {
      ++sem_avaliacao;
      std::cout << "[ amostra  ] sem avaliação: " << l.id << " (" << l.nota << ")\n";
    } else
      ++certas;
    lidas.emplace_back(&l, *r);
    guardar.acrescentar(*r);
  }

  // Everything read is stored as read: a number as a measure, a text never.
  const Resposta guardado = chamar("guardar_sangue", escrever_compacto(Json::objeto()
                                                                        .com("nome", "Amostra Laboratorio")
                                                                        .com("resultados", std::move(guardar))
                                                                        .com("data", "2025-03-05T08:00:00")));
  ASSERT_TRUE(guardado.sucesso) << guardado.json;
  const Json historico = *ler_json(guardado.json);
  const Json& registro = historico.membro("records")->elementos().at(0);
  std::size_t numeros = 0, textos = 0;
  for (const auto& [l, r] : lidas) (r.membro("value")->e_numero() ? numeros : textos) += 1;
  EXPECT_EQ(registro.membro("metrics")->elementos().size(), numeros);
  std::size_t em_texto = 0;
  for (const Json& d : registro.membro("details")->elementos())
    if (d.membro("label")->texto().ends_with(" (resultado)")) ++em_texto;
  EXPECT_EQ(em_texto, textos);

  std::cout << "[ amostra  ] " << tabela.size() << " linhas: " << certas << " certas, " << sem_avaliacao
            << " sem avaliação, " << deixadas << " deixadas de fora, " << erradas.size() << " erradas ("
            << textos << " em texto)\n";
  for (const auto& e : erradas) ADD_FAILURE() << e;
}

TEST_F(AmostraDoLaboratorio, CadaLinhaComoOMedicoLe) { conferir_tabela("resultados.tsv", 300); }

// Our own lines of the forms a physician reads at a glance or a reader
// easily gets backwards: immunity, critical limits, two units, sexes.
TEST_F(AmostraDoLaboratorio, TerceiraRodadaComoOMedicoLe) { conferir_tabela("terceira_rodada.tsv", 70); }

// The forms where a value and its reference are printed in different units,
// one of them unprinted; counts with their scale in the unit; immunity named
// with IgM; the space between a laboratory's categories; footnotes and
// notes a physician reads past.
TEST_F(AmostraDoLaboratorio, QuartaRodadaComoOMedicoLe) { conferir_tabela("quarta_rodada.tsv", 90); }

}  // namespace
}  // namespace quorlane
