/*
 * Checks whether a weighing fits the patient whose history it is compared with, and how weighings
 * are written as spreadsheet rows. The first tests take height, sex and age one at a time; each
 * check returns an empty optional when nothing contradicts, or a doubt whose text cites the stored
 * day. The combined check then adds the clinician's choices and can also answer that nothing
 * confirms the weighing. Histories are built by hand and must be listed newest first, since the
 * order decides which record is cited. The last tests cover number formatting, the header and the
 * row, where cell positions matter.
 */
#include "core/imports/weighing_check.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorlane {
namespace {

// Leaves the record without a measurement, so the sex and age checks find nothing in it; the
// height check can still work from the metrics.
Record registro(RecordKind tipo, Dia dia, std::vector<Metric> metricas) {
  Record r;
  r.kind = tipo;
  r.measuredAt.dia = dia;
  r.metrics = std::move(metricas);
  return r;
}

// The id and slot are fixed because they reappear in the expected JSON as "ids":[7] and "slot":3.
// Sex and date keep their defaults unless a test sets them.
Measurement pesagem_de(double altura) {
  Measurement m;
  m.id = 7;
  m.slot = 3;
  m.heightCm = altura;
  m.weightKg = 80;
  m.ageYears = 45;
  return m;
}

TEST(AlturaContraOHistorico, PrimeiroRegistroUtilDecide) {
  History h;  // newest first, as stored
  // Each record before March 2024 in the list fails for one reason: a DEXA does not count, one has
  // no BMI, one has a BMI of zero. The March record lists its metrics in the other order and
  // repeats the weight; the first weight, 80, must win. The 2023 record is usable but older, so it
  // must not be reached.
  h.records = {
      registro(RecordKind::dexa, Dia{2025, 1, 1},
               {{"peso", "Peso", 50, "kg"}, {"imc", "IMC", 20, "kg/m²"}}),
      registro(RecordKind::bioimpedance, Dia{2024, 9, 1}, {{"peso", "Peso", 80, "kg"}}),  // no imc
      registro(RecordKind::bioimpedance, Dia{2024, 6, 1},
               {{"peso", "Peso", 80, "kg"}, {"imc", "IMC", 0, "kg/m²"}}),
      registro(
          RecordKind::bioimpedance, Dia{2024, 3, 15},
          {{"imc", "IMC", 29.4, "kg/m²"}, {"peso", "Peso", 80, "kg"}, {"peso", "Peso", 1, "kg"}}),
      registro(RecordKind::bioimpedance, Dia{2023, 1, 1},
               {{"peso", "Peso", 50, "kg"}, {"imc", "IMC", 20, "kg/m²"}}),
  };
  // Height is recovered from weight and BMI: sqrt(80 / 29.4) is 1.6496 m, written as 165,0 cm. The
  // weighing's 172 cm is about 7 cm away, beyond the 3 cm allowed.
  const auto c = conferir_altura_com_historico(pesagem_de(172), h);
  ASSERT_TRUE(c);
  EXPECT_EQ(
      escrever_compacto(escrever_suspeita_de_identidade(*c)),
      R"j({"slot":3,"suspicion":"heightDiffersFromHistory","detail":"a pesagem tem 172,0 cm e as consultas guardadas indicam cerca de 165,0 cm (consulta de 15/03/2024)","ids":[7]})j");
  // About 2 cm from 165.0, so accepted. The DEXA and the 2023 record would both give sqrt(50 /
  // 20), or 158.1 cm, and raise a doubt here if either were used.
  EXPECT_FALSE(conferir_altura_com_historico(pesagem_de(167), h));
}

TEST(AlturaContraOHistorico, TresCentimetrosExatosNaoBastamESemRegistroNada) {
  History h;
  // 100 kg at BMI 25 gives exactly 200 cm.
  h.records = {registro(RecordKind::bioimpedance, Dia{2024, 1, 1},
                        {{"peso", "Peso", 100, "kg"}, {"imc", "IMC", 25, "kg/m²"}})};
  // The limit is inclusive on both sides: exactly 3 cm off passes, and 196.9, which is 3.1 cm off,
  // does not. The round 200 cm keeps rounding from blurring the edge.
  EXPECT_FALSE(conferir_altura_com_historico(pesagem_de(203), h));
  EXPECT_FALSE(conferir_altura_com_historico(pesagem_de(197), h));
  EXPECT_TRUE(conferir_altura_com_historico(pesagem_de(196.9), h));
  EXPECT_FALSE(conferir_altura_com_historico(pesagem_de(172), History{}));
}

// Another sex than her stored weighings' is doubted whatever the height;
// records without a weighing (a DEXA, an old record of metrics alone) say
// nothing of it.
TEST(SexoContraOHistorico, APesagemGuardadaMaisNovaDeOutroSexo) {
  // The date goes only on the record, not on the measurement inside it, so the day quoted in the
  // doubt has to come from the record. The metrics give sqrt(60 / 23.4), about 160.1 cm, which
  // keeps height out of the question for the 160.5 cm weighings below.
  const auto pesada = [](Dia dia, Sex sexo, RecordKind tipo = RecordKind::bioimpedance) {
    Record r = registro(tipo, dia, {{"peso", "Peso", 60, "kg"}, {"imc", "IMC", 23.4, "kg/m²"}});
    Measurement m = pesagem_de(160);
    m.sex = sexo;
    r.measurement = m;
    return r;
  };
  Measurement homem = pesagem_de(160.5);
  homem.sex = Sex::male;
  Measurement mulher = pesagem_de(160.5);
  mulher.sex = Sex::female;

  History dela;
  // The newest record has no measurement and is passed over, so the doubt cites 01/02/2026 and not
  // 01/03/2026.
  dela.records = {registro(RecordKind::bioimpedance, Dia{2026, 3, 1}, {{"peso", "Peso", 60, "kg"}}),
                  pesada(Dia{2026, 2, 1}, Sex::female), pesada(Dia{2025, 8, 1}, Sex::female)};
  const auto c = conferir_sexo_com_historico(homem, dela);
  ASSERT_TRUE(c);
  EXPECT_EQ(
      escrever_compacto(escrever_suspeita_de_identidade(*c)),
      R"j({"slot":3,"suspicion":"sexDiffersFromHistory","detail":"a pesagem é de sexo masculino e as consultas guardadas são de sexo feminino (consulta de 01/02/2026)","ids":[7]})j");
  EXPECT_FALSE(conferir_sexo_com_historico(mulher, dela));
  // Her height fits: the height alone raised nothing.
  EXPECT_FALSE(conferir_altura_com_historico(homem, dela));

  // A history of both sexes doubts either, naming the newest that differs.
  History misto;
  misto.records = {pesada(Dia{2026, 2, 1}, Sex::male), pesada(Dia{2025, 8, 1}, Sex::female)};
  EXPECT_NE(conferir_sexo_com_historico(mulher, misto)->detail.find("(consulta de 01/02/2026)"), std::string::npos);
  // The newer male record agrees with him and does not end the search; the older female one is
  // still found and cited.
  EXPECT_NE(conferir_sexo_com_historico(homem, misto)->detail.find("(consulta de 01/08/2025)"), std::string::npos);

  History sem_pesagem;
  // The DEXA record carries a full female measurement and is still ignored: the kind of record
  // counts, not just the presence of a measurement.
  sem_pesagem.records = {pesada(Dia{2026, 2, 1}, Sex::female, RecordKind::dexa),
                         registro(RecordKind::bioimpedance, Dia{2025, 1, 1}, {{"peso", "Peso", 60, "kg"}})};
  EXPECT_FALSE(conferir_sexo_com_historico(homem, sem_pesagem));
  EXPECT_FALSE(conferir_sexo_com_historico(homem, History{}));
}

// A woman's stored weighing: 60 kg, 160 cm, 45 years on the given day.
Record pesagem_guardada(Dia dia, Sex sexo = Sex::female, double idade = 45) {
  // 60 / 1.6 / 1.6 is a BMI of 23.4375, so the height worked out from the metrics comes back to
  // 160 cm and agrees with the measurement's own.
  Record r = registro(RecordKind::bioimpedance, dia, {{"peso", "Peso", 60, "kg"}, {"imc", "IMC", 60 / 1.6 / 1.6, "kg/m²"}});
  Measurement m = pesagem_de(160);
  m.sex = sexo;
  m.ageYears = idade;
  m.measuredAt.dia = dia;
  r.measurement = m;
  return r;
}

// Adds the label and value that mark a weighing as stored in spite of a doubt. The record is taken
// by value, so the caller's copy stays unmarked.
Record guardada_sobre_duvida(Record r) {
  r.details.push_back({std::string(kRotuloDaDuvidaDaPesagem), std::string(kGuardadaApesarDaDuvida)});
  return r;
}

// Her age carried to the weighing's day; a year off is no doubt (birthdays
// fall between), more is.
TEST(IdadeContraOHistorico, AIdadeGuardadaLevadaAteODiaDaPesagem) {
  History dela;
  dela.records = {registro(RecordKind::bioimpedance, Dia{2026, 1, 1}, {{"peso", "Peso", 60, "kg"}}),
                  pesagem_guardada(Dia{2025, 3, 20}, Sex::female, 46)};
  // The day is one year after the stored weighing, at which she was 46, so the age expected of her
  // is about 47.
  const auto com_idade = [](double idade) {
    Measurement m = pesagem_de(160);
    m.measuredAt.dia = Dia{2026, 3, 20};
    m.ageYears = idade;
    return m;
  };
  const auto c = conferir_idade_com_historico(com_idade(29), dela);
  ASSERT_TRUE(c);
  EXPECT_EQ(
      escrever_compacto(escrever_suspeita_de_identidade(*c)),
      R"j({"slot":3,"suspicion":"ageDiffersFromHistory","detail":"a pesagem tem 29 anos de idade e as consultas guardadas indicam cerca de 47 (consulta de 20/03/2025)","ids":[7]})j");
  // 46.0 is about a year below the expected 47 and still passes; 45.9 and 48.1 are about 1.1 years
  // off and are doubted.
  for (const double idade : {46.0, 47.0, 47.9}) EXPECT_FALSE(conferir_idade_com_historico(com_idade(idade), dela)) << idade;
  EXPECT_TRUE(conferir_idade_com_historico(com_idade(45.9), dela));
  EXPECT_TRUE(conferir_idade_com_historico(com_idade(48.1), dela));
  // Zero stands for an age not given. Compared as a number it would be 47 years off and raise a
  // doubt.
  EXPECT_FALSE(conferir_idade_com_historico(com_idade(0), dela));
  EXPECT_FALSE(conferir_idade_com_historico(com_idade(29), History{}));
}

// A weighing stored over a doubt is not hers to compare with: neither its
// sex, its height nor its age doubts the next one, nor confirms it.
TEST(ConferirPesagemComAPaciente, AsGuardadasSobreDuvidaNaoContam) {
  // He differs from the stored woman in sex, height (178 against 160 cm) and age (29 against 45),
  // so any of the three checks would speak up if the marked records counted.
  Measurement homem = pesagem_de(178);
  homem.sex = Sex::male;
  homem.ageYears = 29;
  homem.measuredAt.dia = Dia{2026, 4, 1};
  History so_duvidosas;
  so_duvidosas.records = {guardada_sobre_duvida(pesagem_guardada(Dia{2026, 3, 1})),
                          guardada_sobre_duvida(pesagem_guardada(Dia{2026, 2, 1}))};
  EXPECT_FALSE(conferir_sexo_com_historico(homem, so_duvidosas));
  EXPECT_FALSE(conferir_altura_com_historico(homem, so_duvidosas));
  EXPECT_FALSE(conferir_idade_com_historico(homem, so_duvidosas));
  // With the marked records left out there is nothing to compare with, and that must not pass as
  // agreement: the answer is "notConfirmed", not an empty result.
  const auto d = conferir_pesagem_com_a_paciente(homem, so_duvidosas, {.pesagem_escolhida = false, .sexo = {}});
  ASSERT_TRUE(d);
  EXPECT_EQ(d->suspicion, "notConfirmed");

  // Two of a man's stored over the question, then hers: hers is what counts.
  History dela = so_duvidosas;
  for (auto& r : dela.records) r.measurement->sex = Sex::male;
  // Appended at the end because it is the oldest, which keeps the list newest first.
  dela.records.push_back(pesagem_guardada(Dia{2025, 1, 10}));
  EXPECT_EQ(conferir_sexo_com_historico(homem, dela)->detail,
            "a pesagem é de sexo masculino e as consultas guardadas são de sexo feminino (consulta de 10/01/2025)");
}

// What makes the weighing plainly hers, and the first doubt otherwise.
TEST(ConferirPesagemComAPaciente, EscolhidaOuDeAcordoComOQueSeSabeDela) {
  Measurement homem = pesagem_de(172);
  homem.sex = Sex::male;
  homem.ageYears = 29;
  homem.measuredAt.dia = Dia{2026, 4, 1};
  // Sex is left at the default, which the cases below expect to agree with Sex::female. Her age of
  // 46 fits the stored 45 of exactly one year earlier.
  Measurement mulher = pesagem_de(160.5);
  mulher.ageYears = 46;
  mulher.measuredAt.dia = Dia{2026, 4, 1};
  History vazio;
  History dela;
  dela.records = {pesagem_guardada(Dia{2025, 4, 1})};
  History so_fita;
  so_fita.records = {registro(RecordKind::tape, Dia{2026, 1, 10}, {{"fita_cintura", "Cintura", 86, "cm"}})};
  const EscolhasDoClinico pelo_cartao{.pesagem_escolhida = false, .sexo = {}};
  const EscolhasDoClinico escolhida{.pesagem_escolhida = true, .sexo = {}};
  const EscolhasDoClinico feminino{.pesagem_escolhida = false, .sexo = Sex::female};
  const EscolhasDoClinico escolhida_e_feminino{.pesagem_escolhida = true, .sexo = Sex::female};
  const EscolhasDoClinico masculino{.pesagem_escolhida = false, .sexo = Sex::male};
  const std::string nao_confirmada =
      "a pesagem não foi escolhida no cartão nesta consulta, e não há pesagem guardada nem sexo escolhido no topo com "
      "que conferi-la";
  const std::string sexo_escolhido = "a pesagem é de sexo masculino e o sexo escolhido no topo é Feminino";
  const std::string so_o_sexo =
      "a pesagem não foi escolhida no cartão nesta consulta, e não há pesagem guardada com que conferi-la (o sexo "
      "escolhido no topo, Feminino, não diz de quem é)";
  // The weighing and history are held by reference, so they must be named variables that outlive
  // the table, as the locals above do.
  struct Caso {
    const char* porque;
    const Measurement& pesagem;
    const History& historico;
    EscolhasDoClinico escolhas;
    std::string suspeita;  // empty: none
    std::string detalhe;
  };
  // The cases also fix which doubt comes first. A clash with the sex chosen at the top is reported
  // even when the weighing was picked on the card, and ahead of "notConfirmed". In the last case
  // his height and age also disagree with her history, yet sex is the one named.
  const std::vector<Caso> casos = {
      {"a primeira consulta, a mais nova do cartão", homem, vazio, pelo_cartao, "notConfirmed", nao_confirmada},
      {"uma fita não diz nada da pesagem", homem, so_fita, pelo_cartao, "notConfirmed", nao_confirmada},
      {"escolhida para ela no cartão", homem, vazio, escolhida, "", ""},
      // Any woman's weighing agrees with "Feminino": on a first visit it
      // tells nobody apart.
      {"o sexo escolhido no topo não basta na primeira consulta", mulher, vazio, feminino, "notConfirmed", so_o_sexo},
      {"escolhida para ela, do sexo escolhido no topo", mulher, vazio, escolhida_e_feminino, "", ""},
      {"as pesagens dela a confirmam, com o sexo do topo", mulher, dela, feminino, "", ""},
      {"o sexo escolhido no topo é outro", homem, vazio, feminino, "sexDiffersFromChoice", sexo_escolhido},
      {"escolhida, mas de outro sexo que o do topo", homem, vazio, escolhida_e_feminino, "sexDiffersFromChoice",
       sexo_escolhido},
      {"as pesagens dela a confirmam", mulher, dela, pelo_cartao, "", ""},
      {"as pesagens dela são de outro sexo", homem, dela, masculino, "sexDiffersFromHistory",
       "a pesagem é de sexo masculino e as consultas guardadas são de sexo feminino (consulta de 01/04/2025)"},
  };
  for (const auto& c : casos) {
    const auto d = conferir_pesagem_com_a_paciente(c.pesagem, c.historico, c.escolhas);
    // No doubt is mapped to an empty string, so one table covers both outcomes.
    EXPECT_EQ(d ? d->suspicion : "", c.suspeita) << c.porque;
    EXPECT_EQ(d ? d->detail : "", c.detalhe) << c.porque;
  }
  // Her height fits, her age does not: the age is the doubt.
  Measurement mais_nova = mulher;
  mais_nova.ageYears = 30;
  // Picking the weighing on the card makes up for missing history but does not silence a
  // contradiction: 30 years against an expected 46 is still doubted.
  EXPECT_EQ(conferir_pesagem_com_a_paciente(mais_nova, dela, escolhida)->suspicion, "ageDiffersFromHistory");
}

TEST(NumeroAparado, SeisCasasSemZerosNoFim) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Values are rounded to six decimals, then trailing zeros go, but only after the decimal point:
  // 100 stays "100". A tiny negative keeps its sign as "-0", 1e16 is written out without an
  // exponent, and missing, NaN or infinite values become an empty cell.
  const std::vector<std::pair<std::optional<double>, std::string>> casos = {
      {70, "70"},     {0.5, "0.5"},
      {0, "0"},       {100, "100"},
      {-2.5, "-2.5"}, {1e-7, "0"},
      {-1e-7, "-0"},  {1.23456789, "1.234568"},
      {165.0, "165"}, {std::nullopt, ""},
      {nan, ""},      {inf, ""},
      {-inf, ""},     {1e16, "10000000000000000"},
  };
  for (const auto& [valor, texto] : casos)
    EXPECT_EQ(format_trimmed_number(valor), texto) << (valor ? std::to_string(*valor) : "none");
}

// Keeps empty cells, including one after a final tab, so n tabs give n + 1 cells. On the last cell
// tab is npos and the length is huge; substr cuts it at the end of the string.
std::vector<std::string> celulas(const std::string& linha) {
  std::vector<std::string> r;
  std::size_t inicio = 0;
  for (;;) {
    const auto tab = linha.find('\t', inicio);
    r.push_back(linha.substr(inicio, tab - inicio));
    if (tab == std::string::npos) return r;
    inicio = tab + 1;
  }
}

TEST(LinhaDaPlanilha, CabecalhoExato) {
  EXPECT_EQ(
      cabecalho_da_planilha(),
      "Nome\tdata\thora\tidade\taltura\tAtividade\tpeso(kg)\timc\tNível de gordura visceral\t"
      "gordura corporal\tgordura total\tbraco esquerdo gordura\tbraco direito gordura\t"
      "perna esquerda gordura\tperna direita gordura\ttronco gordura\tmassa muscular\t"
      "braço esquerdo massa muscular\tbraço direito massa muscular\tperna esquerda massa muscular\t"
      "perna direita massa muscular\ttronco massa muscular\tmassa ossea\tgasto energético total\t"
      "idade metabolica\ttotal de agua corporal\tgenero\tRazão MMII:Tronco\tRazão "
      "MMII:(Tronco+MMSS)\t"
      "Razão MMII:MMSS\tVolume MID\tVolume MIE\tTrunk to leg Volume Ratio\t"
      "Trunk to leg Volume Ratio diferenca do normal\tTrunk to Leg Fat Mass Ratio\t"
      "Trunk to Leg Fat Mass Ratio diferenca do normal");
}

TEST(LinhaDaPlanilha, CelulasDaPesagemEDaAvaliacao) {
  Measurement m;
  m.measuredAt = DataHora{Dia{2024, 3, 15}, 14, 5, 9};
  m.sex = Sex::female;
  m.ageYears = 45;
  m.heightCm = 165.5;
  m.weightKg = 80;
  m.activityLevel = 2;
  m.bodyFatPercent = 38.1;
  // Right and left get different values throughout, because the row puts left before right for fat
  // and muscle and a swap would otherwise go unnoticed.
  m.armRightFatPercent = 35.2;
  m.armLeftFatPercent = 36;
  m.legRightFatPercent = 41.3;
  m.legLeftFatPercent = 41;
  m.trunkFatPercent = 36.5;
  m.muscleKg = 46.8;
  m.armRightMuscleKg = 2.4;
  m.armLeftMuscleKg = 2.3;
  m.legRightMuscleKg = 7.6;
  m.legLeftMuscleKg = 7.5;
  m.trunkMuscleKg = 27;
  m.boneKg = 2.5;
  m.dailyEnergyKcal = 1650;
  m.metabolicAgeYears = 52;
  m.bodyWaterPercent = 45.1;
  const auto a = evaluate_bioimpedance(m);
  ASSERT_TRUE(a.ratios && a.volumes && a.volumes->trunkToLegsVolume &&
              a.volumes->trunkToLegsFatMass);

  // The tab inside the name splits it in two, giving 37 cells instead of the header's 36. From
  // here on each index is one higher than its column's position in the header.
  const auto c = celulas(linha_da_planilha(m, a, "Ana\tSilva"));
  ASSERT_EQ(c.size(), 37u) << "a tab in the name passes unchanged";
  const std::vector<std::string> inicio(c.begin(), c.begin() + 11);
  EXPECT_EQ(inicio,
            (std::vector<std::string>{"Ana", "Silva", "2024-03-15", "14:05:09", "45", "165.5", "2",
                                      "80", format_trimmed_number(a.bmi.value), "", "38.1"}))
      << "no visceral rating: an empty cell";
  // Skips cell 11, the total fat mass, which is calculated and compared separately below. The
  // closing "2" is the code for female; the second row shows "1" for male.
  const std::vector<std::string> meio(c.begin() + 12, c.begin() + 28);
  EXPECT_EQ(meio,
            (std::vector<std::string>{"36", "35.2", "41", "41.3", "36.5", "46.8", "2.3", "2.4",
                                      "7.5", "7.6", "27", "2.5", "1650", "52", "45.1", "2"}));
  EXPECT_EQ(c[11], format_trimmed_number(a.bodyFat.massKg));
  EXPECT_EQ(c[28], format_trimmed_number(a.ratios->legsToTrunk));
  // The right leg's volume comes before the left's, the reverse of the fat and muscle columns.
  EXPECT_EQ(c[31], format_trimmed_number(a.volumes->legRight));
  // The "diferenca do normal" columns hold the value minus its reference, so a result below the
  // reference is written as negative.
  EXPECT_EQ(c[34], format_trimmed_number(a.volumes->trunkToLegsVolume->value -
                                         a.volumes->trunkToLegsVolume->reference));
  EXPECT_EQ(c[36], format_trimmed_number(a.volumes->trunkToLegsFatMass->value -
                                         a.volumes->trunkToLegsFatMass->reference));
  for (int i : {28, 29, 30, 31, 32, 33, 34, 35, 36}) EXPECT_NE(c[i], "") << i;

  // Without readings per limb there are no ratios or volumes, yet their nine cells are still
  // written empty, so the row keeps its 36 columns in line with the header.
  Measurement simples;
  simples.measuredAt = m.measuredAt;
  simples.sex = Sex::male;
  simples.ageYears = 45;
  simples.heightCm = 170;
  simples.weightKg = 70;
  const auto s = linha_da_planilha(simples, evaluate_bioimpedance(simples), "Rui");
  EXPECT_TRUE(s.ends_with("\t1\t\t\t\t\t\t\t\t\t")) << "male, then nine empty cells: " << s;
  EXPECT_EQ(celulas(s).size(), 36u);
}

}  // namespace
}  // namespace quorlane
