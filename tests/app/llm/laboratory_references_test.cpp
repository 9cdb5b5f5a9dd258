// References as Brazilian laboratories print them that only the analyte or
// the page's layout tells how to read: immunity antibodies (healthy when
// reactive) beside antigens and markers of infection, a desirable high, the
// laboratory's critical limits, one range printed in two units, per-sex
// ranges however laid out and with the sex unknown. Each panel goes the
// whole road: the model answering over the fake model server, the blood
// reading, the rating the page asks for with the patient's sex
// (conferir_referencias), the store, the summary copied into the chart and
// the consultation report's PDF.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/common/json.hpp"
#include "tests/support/lab_reading.hpp"
#include "tests/support/pdf_reading.hpp"
#include "tests/support/tiny_pdf.hpp"

namespace quorlane {
namespace {

struct Linha {
  const char* nome;
  const char* valor;
  const char* unidade;
  const char* referencia;
  const char* avaliacao;  // the page's rating; nullptr: none
  // The reference kept with the result; nullptr: as the laboratory printed it.
  const char* guardada = nullptr;
};

struct Painel {
  const char* paciente;
  const char* sexo;  // as the page sends it: "female", "male" or null
  std::vector<Linha> linhas;
  // What the summary copied into the chart says of the blood, from its
  // first named result on.
  const char* resumo;
  // Lines of the report's blood table that carry a mark, as printed, and
  // how many say a critical limit was passed.
  std::vector<const char*> marcadas_no_laudo;
  std::size_t criticos_no_laudo = 0;
  // Marked results in words: they are no measures, so only the blood table
  // prints them.
  std::vector<const char*> marcadas_em_palavras = {};
};

const Painel kPaineis[] = {
    {"Ana Imunidade",
     R"("female")",
     {
         // Antibodies of immunity: healthy when reactive.
         {"Anti-HBs", "4", "mUI/mL", "Não reagente: < 10 mUI/mL; Reagente: ≥ 10 mUI/mL", "below"},
         {"Rubéola IgG", "3", "UI/mL", "Não reagente: < 5; Indeterminado: 5 a 10; Reagente: > 10", "below"},
         {"Sarampo - anticorpos IgG", "0,5", "", "Não reagente: < 0,9\nIndeterminado: 0,9 a 1,1\nReagente: ≥ 1,1",
          "below"},
         {"Varicela zoster IgG", "80", "mUI/mL", "Não reagente: inferior a 100; Reagente: igual ou superior a 150",
          "below"},
         {"Toxoplasmose IgG", "1,2", "UI/mL", "Não reagente: < 1,6 / Reagente: ≥ 3,0", "below"},
         {"Anti-HAV IgG", "0,5", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", "below"},
         {"Anticorpos anti-HBs (quantitativo)", "8", "mUI/mL", "Não imune: < 10; Imune: ≥ 10", "below"},
         {"Rubéola IgG (segunda amostra)", "7", "UI/mL", "Não reagente: < 5; Indeterminado: 5 a 10; Reagente: > 10",
          "below"},
         // Antigens, IgM and markers of a lasting infection: healthy when not.
         {"HBsAg", "0,3", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", "within"},
         {"Anti-HCV", "0,1", "S/CO", "Não reagente: < 1,0 S/CO; Reagente: ≥ 1,0 S/CO", "within"},
         {"HIV 1 e 2 - anticorpos e antígeno p24", "0,2", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", "within"},
         {"Rubéola IgM", "0,3", "", "Não reagente: < 0,8; Indeterminado: 0,8 a 1,2; Reagente: > 1,2", "within"},
         // A past infection is neither: no one side is healthy.
         {"Citomegalovírus IgG", "12", "UI/mL", "Não reagente: < 6; Reagente: ≥ 6", nullptr},
     },
     "Exames de sangue de 05/03/2025: Anti-HBs 4 mUI/mL (abaixo da referência); Rubéola IgG 3 UI/mL (abaixo da "
     "referência); Sarampo - anticorpos IgG 0,5 (abaixo da referência); Varicela zoster IgG 80 mUI/mL (abaixo da "
     "referência); Toxoplasmose IgG 1,2 UI/mL (abaixo da referência); Anti-HAV IgG 0,5 (abaixo da referência); "
     "Anticorpos anti-HBs (quantitativo) 8 mUI/mL (abaixo da referência); Rubéola IgG (segunda amostra) 7 UI/mL "
     "(abaixo da referência); e mais 5 resultados.",
     {"Anti-HBs 4 mUI/mL (abaixo)", "Rubéola IgG 3 UI/mL (abaixo)", "Sarampo - anticorpos IgG 0,5 (abaixo)",
      "Varicela zoster IgG 80 mUI/mL (abaixo)", "Toxoplasmose IgG 1,2 UI/mL (abaixo)", "Anti-HAV IgG 0,5 (abaixo)",
      "Anticorpos anti-HBs (quantitativo) 8 mUI/mL (abaixo)", "Rubéola IgG (segunda amostra) 7 UI/mL (abaixo)"}},
    {"Bia Protegida",
     R"("female")",
     {
         {"Anti-HBs", "150", "mUI/mL", "Não reagente: < 10 mUI/mL; Reagente: ≥ 10 mUI/mL", "within"},
         {"Rubéola IgG", "45", "UI/mL", "Não reagente: < 5; Indeterminado: 5 a 10; Reagente: > 10", "within"},
         {"Sarampo IgG", "2,5", "", "Não reagente: < 0,9; Indeterminado: 0,9 a 1,1; Reagente: ≥ 1,1", "within"},
         {"Varicela IgG", "400", "mUI/mL", "Não reagente: < 100; Reagente: ≥ 150", "within"},
         {"Toxoplasma gondii IgG", "25", "UI/mL", "Não reagente: < 1,6; Indeterminado: 1,6 a 3,0; Reagente: > 3,0",
          "within"},
         {"Hepatite A - anticorpos IgG", "8", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", "within"},
         {"Anti-HBs (protetor)", "120", "mUI/mL", "Protetor: ≥ 10 mUI/mL; Não protetor: < 10 mUI/mL", "within"},
         {"HBsAg", "5", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", "above"},
         {"Anti-HCV", "12", "S/CO", "Não reagente: < 1,0; Reagente: ≥ 1,0", "above"},
         {"Anti-HIV", "35", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", "above"},
         // A desirable high is no abnormal one.
         {"HDL colesterol", "65", "mg/dL", "Baixo: < 40; Normal: 40 a 59; Alto: ≥ 60", "within"},
     },
     "Exames de sangue de 05/03/2025: HBsAg 5 (acima da referência); Anti-HCV 12 S/CO (acima da referência); "
     "Anti-HIV 35 (acima da referência); e mais 8 resultados.",
     {"HBsAg 5 (acima)", "Anti-HCV 12 S/CO (acima)", "Anti-HIV 35 (acima)"}},
    {"Carla Critica",
     "null",
     {
         // Critical limits: the strongest outside there is, for everyone.
         {"Potássio", "2,1", "mEq/L", "3,5 a 5,1 (valores críticos: < 2,5 ou > 6,5)", "critical_below"},
         {"Hemoglobina", "6,5", "g/dL", "12,0 a 16,0 - Valor crítico: < 7,0", "critical_below"},
         {"Sódio", "150", "mEq/L", "135 a 145 (valor crítico: > 160)", "above"},
         {"Cálcio", "9,0", "mg/dL", "8,6 a 10,3 (valores críticos: < 6,0 e > 13,0)", "within"},
         // One range in two units: read in the result's, printed as it was.
         {"Glicose", "105", "mg/dL", "70 a 99 mg/dL (3,9 a 5,5 mmol/L)", "above"},
         {"Creatinina", "1,5", "mg/dL", "0,7 a 1,3 mg/dL (62 a 115 µmol/L)", "above"},
         {"Vitamina D (25-OH)", "60", "nmol/L", "30 a 100 ng/mL (75 a 250 nmol/L)", "below"},
         {"Colesterol total", "5,2", "mmol/L", "Desejável: < 190 mg/dL (< 4,9 mmol/L)", "above"},
     },
     "Exames de sangue de 05/03/2025: hemoglobina 6,5 g/dL (abaixo da referência, valor crítico); Vitamina D 24,0 "
     "ng/mL (abaixo da referência); potássio 2,1 mEq/L (abaixo da referência, valor crítico); sódio 150 mEq/L (acima "
     "da referência); glicose 105 mg/dL (acima da referência); creatinina 1,5 mg/dL (acima da referência); colesterol "
     "total 201 mg/dL (acima da referência); e mais 1 resultado.",
     // "valor crítico)" goes on the cell's second line.
     {"Potássio 2,1 mEq/L (abaixo,", "Hemoglobina 6,5 g/dL (abaixo,", "Sódio 150 mEq/L (acima)",
      "Glicose 105 mg/dL (acima)", "Creatinina 1,5 mg/dL (acima)", "Vitamina D 24,0 ng/mL (abaixo)",
      "Colesterol total 201 mg/dL (acima)"},
     2},
    {"Dora Sexo",
     R"("female")",
     {
         {"Ácido úrico", "6,5", "mg/dL", "(H) 3,4 a 7,0 (M) 2,4 a 5,7", "above"},
         {"CPK", "100", "U/L", "(H) 39 a 308 (M) 26 a 192", "within"},
         {"TGP", "35", "U/L", "(H) até 41 U/L (M) até 33 U/L", "above"},
         {"Creatinina", "1,2", "mg/dL", "H / M: 0,7 a 1,3 / 0,6 a 1,1", "above"},
         {"Hemoglobina", "13", "g/dL", "Homens:\n13,5 a 17,5\nMulheres:\n12,0 a 15,5", "within"},
         {"Glicose", "90", "mg/dL", "70 a 99 mg / dL", "within"},
         {"Ferritina", "160", "ng/mL", "Ambos os sexos: 15 a 150", "above"},
     },
     "Exames de sangue de 05/03/2025: hemoglobina 13 g/dL; ferritina 160 ng/mL (acima da referência); ácido úrico "
     "6,5 mg/dL (acima da referência); TGP (ALT) 35 U/L (acima da referência); creatinina 1,2 mg/dL (acima da "
     "referência); e mais 2 resultados.",
     {"Ácido úrico 6,5 mg/dL (acima)", "TGP (ALT) 35 U/L (acima)", "Creatinina 1,2 mg/dL (acima)",
      "Ferritina 160 ng/mL (acima)"}},
    {"Fabia Contagens",
     "null",
     {
         // A count's reference printed with no unit is at the scale its
         // numbers show: kept as printed where that is the count's own,
         // rewritten (with no unit the laboratory did not print) only where
         // a conversion takes place.
         {"Neutrófilos", "3,2", "mil/mm³", "1.600 a 7.000", "within"},
         {"Leucócitos", "6,5", "x10³/µL", "4.000 a 11.000", "within"},
         {"Linfócitos", "2.100", "/mm³", "1,0 a 4,8", "within", "1000 a 4800 (o laudo trazia 1,0 a 4,8)"},
         {"Plaquetas", "90.000", "/mm³", "150 a 450", "below", "150000 a 450000 (o laudo trazia 150 a 450)"},
         // In another unit than the result's with no unit printed: in the
         // one unit its limits fit, converted with no unit it did not print.
         {"Glicose", "90", "mg/dL", "3,9 a 5,5", "within", "70,3 a 99,1 (o laudo trazia 3,9 a 5,5)"},
     },
     "Exames de sangue de 05/03/2025: plaquetas 90000 /mm³ (abaixo da referência); e mais 4 resultados.",
     {"Plaquetas 90000 /mm³ (abaixo)"}},
    {"Eva Sem Sexo",
     "null",
     {
         // Below, within or above both sexes' ranges: rated all the same.
         {"Hemoglobina", "11,8", "g/dL", "Homens: 13,5 a 17,5; Mulheres: 12,0 a 15,5", "below"},
         {"Hematócrito", "55", "%", "Homens: 40 a 52; Mulheres: 35 a 47", "above"},
         {"Ferritina", "100", "ng/mL", "Homens: 30 a 400; Mulheres: 13 a 150", "within"},
         {"Ácido úrico", "6,5", "mg/dL", "(H) 3,4 a 7,0 (M) 2,4 a 5,7", nullptr},
     },
     "Exames de sangue de 05/03/2025: hemoglobina 11,8 g/dL (abaixo da referência); ferritina 100 ng/mL; "
     "hematócrito 55 % (acima da referência); e mais 1 resultado. Sexo do paciente não informado: 1 resultado com "
     "referência por sexo não foi comparado à faixa.",
     {"Hemoglobina 11,8 g/dL (abaixo)", "Hematócrito 55 % (acima)"}},
};

// Immunity named with IgM, and results of immunity and infection tests
// printed in words, rated as their numbers would be on the page, in the
// summary and in the report.
const Painel kPaineisComIgM[] = {
    {"Helena Imunidade",
     R"("female")",
     {
         // Hepatitis A's total antibodies are an immunity test.
         {"Hepatite A - Anticorpos totais (IgG + IgM)", "0,3", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", "below"},
         {"Anti-HAV total (IgG e IgM)", "8,2", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", "within"},
         // IgG and IgM together: no antibodies at all is not protected; a
         // reactive one may be an infection now.
         {"Rubéola IgG/IgM", "0,3", "UI/mL", "Não reagente: < 1,0; Reagente: ≥ 1,0", "below"},
         {"Sarampo - anticorpos IgG e IgM", "3,0", "", "Não reagente: < 1,0; Reagente: ≥ 1,0", nullptr},
         {"Citomegalovírus IgG e IgM", "0,1", "", "Não reagente: < 0,6; Reagente: ≥ 0,6", nullptr},
         // In words.
         {"Anti-HBs", "Não reagente", "", "Reagente", "below"},
         {"HBsAg", "Reagente", "", "Não reagente", "above"},
         {"Anti-HCV", "Reagente", "", "Não reagente", "above"},
         {"Citomegalovírus IgG", "Reagente", "", "Não reagente", nullptr},
         {"Rubéola IgG", "Reagente", "", "Reagente", "within"},
         {"Urina - proteínas", "++", "", "Negativo", "above"},
     },
     "Exames de sangue de 05/03/2025: Hepatite A - Anticorpos totais (IgG + IgM) 0,3 (abaixo da referência); "
     "Rubéola IgG/IgM 0,3 UI/mL (abaixo da referência); Anti-HBs Não reagente (fora da referência); HBsAg Reagente "
     "(fora da referência); Anti-HCV Reagente (fora da referência); urina - proteínas ++ (fora da referência); e mais 5 "
     "resultados.",
     {"Hepatite A - Anticorpos totais (IgG + IgM) 0,3 (abaixo)", "Rubéola IgG/IgM 0,3 UI/mL (abaixo)"},
     0,
     // Anti-HBs's mark wraps to the line below its result.
     {"(abaixo)", "HBsAg Reagente (acima)", "Anti-HCV Reagente (acima)", "Urina - proteínas ++ (acima)"}},
};

class ReferenciasDoLaboratorio : public teste::ComLaboratorio {
 protected:
  void conferir_painel(const Painel& painel);
};

// The text of a JSON value for a message: a text as it is, anything else as JSON.
std::string texto(const Json* v) {
  if (!v) return "(nada)";
  return v->e_texto() ? v->texto() : escrever_compacto(*v);
}

void ReferenciasDoLaboratorio::conferir_painel(const Painel& painel) {
  {
    SCOPED_TRACE(painel.paciente);
    Json resultados = Json::lista();
    for (const Linha& l : painel.linhas) {
      Json r = Json::objeto().com("name", l.nome).com("value", l.valor);
      if (*l.unidade) r.com("unit", l.unidade);
      r.com("reference", l.referencia);
      resultados.acrescentar(std::move(r));
    }
    servidor_.roteiro({teste::resposta_do_chat(escrever_compacto(
        Json::objeto().com("collected_at", "2025-03-05").com("results", std::move(resultados))))});
    const auto laudo = raiz_ / "laudo.pdf";
    teste::escrever_arquivo(laudo, teste::pdf_com_texto({"LABORATÓRIO SÃO LUCAS - Análises Clínicas",
                                                         std::string("Paciente: ") + painel.paciente +
                                                             "   Data da coleta: 05/03/2025",
                                                         "Hemoglobina 12,4 g/dL 12,0 a 15,5",
                                                         "Leucócitos 6.500 /mm3 4.000 a 11.000",
                                                         "Responsável técnico: Dr. João Pereira CRM 12345"}));
    const Resposta lida = chamar(
        "ler_exame_de_sangue", escrever_compacto(Json::objeto().com("caminhos", Json::lista().acrescentar(laudo.string()))));
    ASSERT_TRUE(lida.sucesso) << lida.json;
    const Json leitura = *ler_json(lida.json);
    const auto& lidos = leitura.membro("results")->elementos();
    ASSERT_EQ(lidos.size(), painel.linhas.size()) << lida.json;

    // The page's ratings for her sex.
    Json itens = Json::lista();
    for (const Json& r : lidos) itens.acrescentar(teste::item_para_conferir(r));
    const Resposta avaliadas =
        chamar("conferir_referencias", R"({"itens":)" + escrever_compacto(itens) + R"(,"sexo":)" + painel.sexo + "}");
    ASSERT_TRUE(avaliadas.sucesso) << avaliadas.json;
    const Json avaliacoes = *ler_json(avaliadas.json);
    const auto& notas = avaliacoes.elementos();
    for (std::size_t k = 0; k < painel.linhas.size(); ++k) {
      const Linha& l = painel.linhas[k];
      EXPECT_EQ(texto(&notas[k]), l.avaliacao ? l.avaliacao : "null") << l.nome << " · " << l.referencia;
      EXPECT_EQ(texto(lidos[k].membro("reference")), l.guardada ? l.guardada : l.referencia) << l.nome;
    }

    // Stored, then the summary copied into the chart and the report's table.
    const Resposta guardado = chamar("guardar_sangue", escrever_compacto(Json::objeto()
                                                                          .com("nome", painel.paciente)
                                                                          .com("resultados", *leitura.membro("results"))
                                                                          .com("data", "2025-03-05T08:00:00")));
    ASSERT_TRUE(guardado.sucesso) << guardado.json;
    const std::string pedido =
        std::string(R"({"nome":")") + painel.paciente + R"(","data":"2025-03-05","sexo":)" + painel.sexo + "}";
    const Resposta resumo = chamar("resumo_da_consulta", pedido);
    ASSERT_TRUE(resumo.sucesso) << resumo.json;
    const std::string dito = ler_json(resumo.json)->texto();
    EXPECT_EQ(dito.substr(std::min(dito.size(), dito.find("Exames de sangue"))), painel.resumo);

    const Resposta pdf = chamar("salvar_laudo_pdf", pedido);
    ASSERT_TRUE(pdf.sucesso) << pdf.json;
    const std::string arquivo = ler_json(pdf.json)->texto();
    std::string imagens = std::string("laudo_referencias_") + painel.paciente;
    std::replace(imagens.begin(), imagens.end(), ' ', '_');
    EXPECT_EQ(teste::guardar_paginas_como_imagens(arquivo, QUORLANE_ARTEFATOS, imagens), 0);
    const auto impresso = teste::ler_pdf(arquivo);
    ASSERT_TRUE(impresso);
    std::vector<std::string> marcadas;
    std::size_t criticos = 0;
    for (const auto& linha : impresso->linhas) {
      if (linha.texto.find("(acima") != std::string::npos || linha.texto.find("(abaixo") != std::string::npos)
        marcadas.push_back(linha.texto);
      if (linha.texto.find("valor crítico)") != std::string::npos) ++criticos;
    }
    // Each marked result twice: in the measures table and in the blood table.
    EXPECT_EQ(criticos, 2 * painel.criticos_no_laudo);
    EXPECT_EQ(marcadas.size(), 2 * painel.marcadas_no_laudo.size() + painel.marcadas_em_palavras.size())
        << ::testing::PrintToString(marcadas);
    for (const char* inicio : painel.marcadas_no_laudo)
      EXPECT_EQ(std::ranges::count_if(marcadas, [&](const std::string& m) { return m.starts_with(inicio); }), 2)
          << inicio << "\n" << ::testing::PrintToString(marcadas);
    for (const char* inicio : painel.marcadas_em_palavras)
      EXPECT_EQ(std::ranges::count_if(marcadas, [&](const std::string& m) { return m.starts_with(inicio); }), 1)
          << inicio << "\n" << ::testing::PrintToString(marcadas);
  }
}

TEST_F(ReferenciasDoLaboratorio, CadaPainelComoOMedicoLe) {
  for (const Painel& painel : kPaineis) conferir_painel(painel);
}

TEST_F(ReferenciasDoLaboratorio, ImunidadeComIgMEResultadosEmPalavras) {
  for (const Painel& painel : kPaineisComIgM) conferir_painel(painel);
}

}  // namespace
}  // namespace quorlane
