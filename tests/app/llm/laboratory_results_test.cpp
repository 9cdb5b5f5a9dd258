// Laboratory results as Brazilian laboratories print them, as a model
// answers them (value, unit and reference copied from the report), through
// the whole road: the blood reading over the fake model server, the rating
// the page asks for each result (conferir_referencias), the store and the
// consultation report's line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/records/preferences.hpp"
#include "core/common/json.hpp"
#include "core/common/numbers.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/fake_llm_server.hpp"
#include "tests/support/lab_reading.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/pdf_reading.hpp"
#include "tests/support/tiny_pdf.hpp"

namespace quorlane {
namespace {

// NaN compares unequal to everything, itself included, so a row left out must be found with
// std::isnan; a test such as r.valor == kFora would be false for it too. The same constant marks
// the lines left out in the later table of single laboratory lines.
constexpr double kFora = NAN;           // left out of the reading
// Negative infinity equals itself, so plain == recognises a text row, and no laboratory value can
// collide with it. The two markers need different tests: isnan for a result left out, == for one
// kept as text.
constexpr double kEmTexto = -HUGE_VAL;  // kept as the laboratory wrote it, never as a number

// One row drives the four checks of the first test: what the reading keeps, how the page rates it,
// that it can be stored, and how its report line starts. Rows marked kFora are filtered out before
// any comparison, so their remaining fields are placeholders. A row that is kept needs a non-null
// no_laudo, and one kept as text needs a non-null texto as well, because both are compared as C
// strings.
struct Resultado {
  const char* porque;
  // The text is pasted unparsed between commas into one large results array, so it has to be a
  // complete JSON object. A single malformed row would spoil the answer for the whole table, not
  // just for itself.
  const char* resposta;  // the model's object for the result
  // What is kept: the key (empty outside the catalogue), the value, the
  // unit; kFora when the result is left out, kEmTexto when it is kept as text.
  const char* chave;
  // This is the value after conversion to the unit stored, not the one printed. A creatinine of
  // 133 µmol/L is expected as 133 * 0.0113 = 1.5029 mg/dL, which the report then shows as 1,50.
  // Writing the product instead of a rounded figure keeps the comparison as tight as
  // EXPECT_DOUBLE_EQ demands.
  double valor;
  const char* unidade;
  // It is checked for numeric results only. A result kept as text is not sent to be rated in this
  // test, so its nullptr here proves nothing; where the report marks such a result, as with the
  // 2+/4+ dipstick, the "(acima)" is checked through no_laudo.
  const char* posicao;   // the page's rating; nullptr: none
  // Only a prefix is compared, so the text may stop in the middle of a long reference that runs on
  // to the next printed line. Results sharing a key number each other: "TSH" and "TSH
  // ultrassensível" both become tsh and print as 1ª and 2ª dosagem. Adding a row with a key
  // already used can therefore change the line expected of another row.
  const char* no_laudo;  // the report's blood line starts so
  // The default lets the numeric rows end at no_laudo. It has to stay the last member, since the
  // rows are filled by position and a new field placed before it would shift the ones that give a
  // text.
  const char* texto = nullptr;  // the text of a result kept as text
};

// Sixty-nine results of one report.
const Resultado kResultados[] = {
    // A value is the number written, never the digits of its unit, titre or notation.
    {"a white count with the point of thousands", R"j({"name":"Leucócitos","value":"6.500 /mm3","reference":"4.000 a 11.000"})j",
     "", 6500, "/mm³", "within", "Leucócitos 6500 /mm³ 4.000 a 11.000"},
    {"platelets with the unit stuck to them", R"j({"name":"Plaquetas","value":"250.000/mm3","reference":"150.000 a 450.000"})j",
     "", 250000, "/mm³", "within", "Plaquetas 250000 /mm³ 150.000 a 450.000"},
    {"the eGFR: 1,73 belongs to the unit",
     R"j({"name":"Filtração glomerular estimada","value":"85 mL/min/1,73m2","reference":"> 60 mL/min/1,73m²"})j", "tfg", 85,
     "mL/min", "within", "Filtração glomerular (1ª dosagem) 85 mL/min > 60 mL/min/1,73m²"},
    {"a footnote mark after the unit", R"j({"name":"Vitamina B12","value":"450 pg/mL (1)","unit":"pg/mL","reference":"211 a 911"})j",
     "vitamina_b12", 450, "pg/mL", "within", "Vitamina B12 450 pg/mL 211 a 911"},
    {"a titre with a colon, above its titre reference",
     R"j({"name":"FAN","value":"1:160","unit":null,"reference":"Não reagente (< 1/80)"})j", "", 160, "título", "above",
     "FAN 1/160 (acima) Não reagente (< 1/80)"},
    {"a titre with a bar, within", R"j({"name":"Anticorpo antimúsculo liso","value":"1/40","reference":"Não reagente (< 1/80)"})j",
     "", 40, "título", "within", "Anticorpo antimúsculo liso 1/40 Não reagente (< 1/80)"},
    {"a power of ten written with ^", R"j({"name":"Neutrófilos","value":"2 x 10^3","unit":"/µL","reference":"1.500 a 7.000"})j",
     "", 2000, "/mm³", "within", "Neutrófilos 2000 /mm³ 1.500 a 7.000"},
    {"a power of ten that is the unit's too",
     R"j({"name":"Linfócitos","value":"2,2 x 10³/µL","unit":"x10³/µL","reference":"1,0 a 4,8 x10³/µL"})j", "", 2200, "/mm³",
     "within", "Linfócitos 2200 /mm³ 1000 a 4800 /mm³ (o laudo trazia 1,0 a 4,8"},
    {"a power of ten written in the unit without its x",
     R"j({"name":"Basófilos","value":"0,1 x 10³","unit":"10³/µL","reference":"0,0 a 0,2"})j", "", 100, "/mm³", "within",
     "Basófilos 100 /mm³ 0,00 a 200 (o laudo trazia 0,0 a 0,2)"},
    {"a power of ten the reference is printed in",
     R"j({"name":"Monócitos","value":"0,5 x10³","unit":"/µL","reference":"0,2 a 0,9 x10³/µL"})j", "", 500, "/mm³", "within",
     "Monócitos 500 /mm³ 200 a 900 /mm³ (o laudo trazia 0,2 a 0,9"},
    {"millions of red cells", R"j({"name":"Hemácias","value":"4,5 x 10^6","unit":"/µL","reference":"4.000.000 a 5.200.000"})j",
     "", 4500000, "/mm³", "within", "Hemácias 4500000 /mm³ 4.000.000 a 5.200.000"},
    {"red cells per µL with the power in the unit",
     R"j({"name":"Eritrócitos","value":"4,62","unit":"x10^6/µL","reference":"3,90 a 5,03"})j", "", 4.62, "milhões/mm³",
     "within", "Eritrócitos 4,62 milhões/mm³ 3,90 a 5,03"},
    {"a number beyond any laboratory's", R"j({"name":"Cortisol","value":"1e308","unit":"µg/dL"})j", "", kFora, "", nullptr,
     nullptr},
    {"a catalogue value no patient can have", R"j({"name":"Vitamina D","value":"1e308","unit":"ng/mL"})j", "", kFora, "",
     nullptr, nullptr},
    {"an exponent no number holds is no 1", R"j({"name":"Prolactina","value":"1e999","unit":"ng/mL"})j", "", kFora, "",
     nullptr, nullptr},
    {"a minus sign (U+2212) before the digits", R"j({"name":"Excesso de base","value":"−3,5","unit":"mEq/L","reference":"-2,0 a +2,0"})j",
     "", -3.5, "mEq/L", "below", "Excesso de base -3,5 mEq/L (abaixo) -2,0 a +2,0"},
    {"an en dash before the digits", R"j({"name":"Excesso de bases (venoso)","value":"–2,5","unit":"mmol/L","reference":"−3 a +3"})j",
     "", -2.5, "mmol/L", "within", "Excesso de bases (venoso) -2,5 mmol/L -3 a +3"},
    {"a base excess of 0", R"j({"name":"BE arterial","value":0,"unit":"mEq/L","reference":"-2,0 a +2,0"})j", "", 0, "mEq/L",
     "within", "BE arterial 0 mEq/L -2,0 a +2,0"},
    {"a base excess of -0,5", R"j({"name":"BE venoso","value":"-0,5","unit":"mEq/L","reference":"-2,0 a +2,0"})j", "", -0.5,
     "mEq/L", "within", "BE venoso -0,5 mEq/L -2,0 a +2,0"},
    {"a range of values is no value: kept as written", R"j({"name":"Eosinófilos","value":"3-4","unit":"%"})j", "",
     kEmTexto, "%", nullptr, "Eosinófilos 3-4", "3-4"},
    {"a qualitative result, kept as written", R"j({"name":"HCG","value":"positivo"})j", "", kEmTexto, "", nullptr,
     "HCG positivo", "positivo"},
    {"a semi-quantitative dipstick, kept as written and marked as outside its negative reference",
     R"j({"name":"Proteínas (urina)","value":"2+/4+","reference":"Negativo"})j", "", kEmTexto, "", nullptr,
     "Proteínas (urina) 2+/4+ (acima) Negativo", "2+/4+"},
    {"a censored value keeps its mark", R"j({"name":"Troponina I","value":"< 0,010","unit":"ng/mL","reference":"Inferior a 0,04"})j",
     "", 0.01, "ng/mL", "within", "Troponina I < 0,01 ng/mL Inferior a 0,04"},
    {"a censored value rated where its mark decides", R"j({"name":"CA 19-9","value":"> 1000","unit":"U/mL","reference":"Até 37"})j",
     "", 1000, "U/mL", "above", "CA 19-9 > 1000 U/mL (acima) Até 37"},

    // A point's meaning: the result's own line first, then what the analyte can be.
    {"a TSH written with the decimal point of its reference",
     R"j({"name":"TSH","value":"2.350","unit":"µUI/mL","reference":"0.465 - 4.680"})j", "tsh", 2.35, "µUI/mL", "within",
     "TSH (1ª dosagem) 2,35 µUI/mL 0.465 - 4.680"},
    // The reference writes the comma as its decimal mark, so the point groups
    // thousands: a free T4 of 1250 no one has is left out, never read as 1,25.
    {"a free T4 of 1250 beside a comma reference", R"j({"name":"T4 livre","value":"1.250","unit":"ng/dL","reference":"0,70 a 1,48"})j",
     "", kFora, "", nullptr, nullptr},
    {"an ALT of 1,2 U/L no one has", R"j({"name":"TGP","value":"1.200","unit":"U/L","reference":"até 41"})j", "tgp", 1200,
     "U/L", "above", "TGP (ALT) 1200 U/L (acima) até 41"},
    {"a uric acid of 1200 beside a comma reference", R"j({"name":"Ácido úrico","value":"1.200","unit":"mg/dL","reference":"2,4 a 5,7"})j",
     "", kFora, "", nullptr, nullptr},
    {"a uric acid of 1,2 beside nothing that tells", R"j({"name":"Ácido úrico","value":"1.200","unit":"mg/dL"})j",
     "acido_urico", 1.2, "mg/dL", nullptr, "Ácido úrico 1,2 mg/dL"},
    // No laboratory prints a ferritin with three decimals.
    {"a ferritin printed in thousands", R"j({"name":"Ferritina","value":"1.200","unit":"ng/mL","reference":"15 a 150"})j",
     "ferritina", 1200, "ng/mL", "above", "Ferritina (1ª dosagem) 1200 ng/mL (acima) 15 a 150"},
    {"an analyte outside the catalogue: left out, named", R"j({"name":"Zinco","value":"1.500","unit":"µg/dL"})j", "", kFora, "",
     nullptr, nullptr},
    {"a reference that groups thousands", R"j({"name":"Reticulócitos","value":"52.000","unit":"/µL","reference":"25.000 a 75.000"})j",
     "", 52000, "/mm³", "within", "Reticulócitos 52000 /mm³ 25.000 a 75.000"},
    {"a comma is decimal", R"j({"name":"Creatinina","value":"0,850","unit":"mg/dL","reference":"0,60 a 1,10"})j", "creatinina",
     0.85, "mg/dL", "within", "Creatinina (1ª dosagem) 0,85 mg/dL 0,60 a 1,10"},
    {"both marks", R"j({"name":"Fosfatase alcalina","value":"1.234,5","unit":"U/L","reference":"40 a 129"})j",
     "fosfatase_alcalina", 1234.5, "U/L", "above", "Fosfatase alcalina 1234,5 U/L (acima) 40 a 129"},

    // The reference that applies.
    {"LDL by its optimal and desirable categories",
     R"j({"name":"LDL colesterol","value":90,"unit":"mg/dL","reference":"Ótimo: < 100; Desejável: 100 a 129; Limítrofe: 130 a 159"})j",
     "ldl", 90, "mg/dL", "within", "LDL 90 mg/dL Ótimo: < 100; Desejável: 100 a 129;"},
    {"HbA1c by its normal category",
     R"j({"name":"Hemoglobina glicada","value":"5,2","unit":"%","reference":"Normal: inferior a 5,7%; Pré-diabetes: 5,7 a 6,4%; Diabetes: igual ou superior a 6,5%"})j",
     "hba1c", 5.2, "%", "within", "Hemoglobina glicada (1ª dosagem) 5,2 % Normal: inferior a 5,7%;"},
    {"vitamin D by the desirable category, not the one for risk groups",
     R"j({"name":"25-Hidroxivitamina D","value":45,"unit":"ng/mL","reference":"Acima de 20 ng/mL: desejável para população geral saudável; Entre 30 e 60 ng/mL: recomendado para grupos de risco"})j",
     "vitamina_d", 45, "ng/mL", "within", "Vitamina D 45 ng/mL Acima de 20 ng/mL: desejável para"},
    {"triglycerides by the fasting one",
     R"j({"name":"Triglicérides","value":100,"unit":"mg/dL","reference":"Com jejum: < 150 mg/dL; Sem jejum: < 175 mg/dL"})j",
     "triglicerides", 100, "mg/dL", "within", "Triglicérides 100 mg/dL Com jejum: < 150 mg/dL; Sem jejum: <"},
    {"a condition is no limit",
     R"j({"name":"Proteína C reativa","value":"10","unit":"mg/L","reference":"Inferior a 5,0 mg/L (adultos acima de 18 anos)"})j",
     "pcr", 10, "mg/L", "above", "Proteína C reativa 10 mg/L (acima) Inferior a 5,0 mg/L (adultos"},
    {"a desirable limit with an age",
     R"j({"name":"Colesterol total","value":180,"unit":"mg/dL","reference":"Desejável: < 190 mg/dL (acima de 20 anos)"})j",
     "colesterol_total", 180, "mg/dL", "within", "Colesterol total 180 mg/dL Desejável: < 190 mg/dL (acima de 20"},
    {"≥", R"j({"name":"HDL","value":45,"unit":"mg/dL","reference":"≥ 40"})j", "hdl", 45, "mg/dL", "within",
     "HDL (1ª dosagem) 45 mg/dL >= 40"},
    {"desirable ≥", R"j({"name":"HDL colesterol","value":35,"unit":"mg/dL","reference":"Desejável: ≥ 40"})j", "hdl", 35, "mg/dL",
     "below", "HDL (2ª dosagem) 35 mg/dL (abaixo) Desejável: >= 40"},
    {"≤", R"j({"name":"Potássio","value":"5,5","unit":"mEq/L","reference":"≤ 5,1"})j", "potassio", 5.5, "mEq/L", "above",
     "Potássio 5,5 mEq/L (acima) <= 5,1"},
    {"an eGFR below its lower limit",
     R"j({"name":"TFG (CKD-EPI)","value":45,"unit":"mL/min/1,73 m2","reference":"Superior a 60 mL/min/1,73 m2"})j", "tfg", 45,
     "mL/min", "below", "Filtração glomerular (2ª dosagem) 45 mL/min (abaixo)"},
    {"the ESR's hour is no limit",
     R"j({"name":"Velocidade de hemossedimentação","value":12,"unit":"mm","reference":"Até 20 mm/1ª hora"})j", "", 12, "mm",
     "within", "Velocidade de hemossedimentação 12 mm Até 20 mm/1ª hora"},
    {"one range for each sex: no rating",
     R"j({"name":"Hemoglobina","value":"12,5","unit":"g/dL","reference":"Homens: 13,5 a 17,5; Mulheres: 12,0 a 15,5"})j",
     "hemoglobina", 12.5, "g/dL", nullptr, "Hemoglobina 12,5 g/dL Homens: 13,5 a 17,5; Mulheres: 12,0 a"},
    {"a risk table: no rating", R"j({"name":"Colesterol não-HDL","value":150,"unit":"mg/dL","reference":"Baixo risco: < 160; Alto risco: < 100"})j",
     "", 150, "mg/dL", nullptr, "Colesterol não-HDL 150 mg/dL Baixo risco: < 160; Alto risco: <"},
    {"no range at all", R"j({"name":"Magnésio","value":"2,1","unit":"mg/dL","reference":"ver observação"})j", "magnesio", 2.1,
     "mg/dL", nullptr, "Magnésio 2,1 mg/dL ver observação"},

    // Units.
    {"mUI/L is µUI/mL", R"j({"name":"TSH ultrassensível","value":"2,1","unit":"mUI/L","reference":"0,4 a 4,0"})j", "tsh", 2.1,
     "µUI/mL", "within", "TSH (2ª dosagem) 2,1 µUI/mL 0,4 a 4,0"},
    {"insulin in mUI/L", R"j({"name":"Insulina","value":8,"unit":"mUI/L","reference":"2,6 a 24,9"})j", "insulina", 8, "µUI/mL",
     "within", "Insulina 8 µUI/mL 2,6 a 24,9"},
    {"thousands per mm³", R"j({"name":"Leucócitos totais","value":"6,5","unit":"mil/mm³","reference":"4,0 a 11,0"})j", "", 6500,
     "/mm³", "within", "Leucócitos totais 6500 /mm³ 4000 a 11000 (o laudo trazia 4,0 a"},
    {"10³/µL", R"j({"name":"Plaquetas (contagem)","value":280,"unit":"10³/µL","reference":"150 a 450"})j", "", 280000, "/mm³",
     "within", "Plaquetas (contagem) 280000 /mm³ 150000 a 450000 (o laudo"},
    {"x10³/mm³", R"j({"name":"Segmentados","value":"3,1","unit":"x10³/mm³","reference":"1,5 a 7,0"})j", "", 3100, "/mm³",
     "within", "Segmentados 3100 /mm³ 1500 a 7000 (o laudo trazia 1,5 a 7,0"},
    {"a creatinine in µmol/L above a one-bound reference",
     R"j({"name":"Creatinina sérica","value":133,"unit":"µmol/L","reference":"< 115 µmol/L"})j", "creatinina", 133 * 0.0113,
     "mg/dL", "above", "Creatinina (2ª dosagem) 1,50 mg/dL (acima) < 1,30 mg/dL (o laudo trazia < 115"},
    {"an HbA1c in mmol/mol above its reference",
     R"j({"name":"HbA1c","value":60,"unit":"mmol/mol","reference":"< 48 mmol/mol"})j", "hba1c", 60 * 0.09148 + 2.152, "%",
     "above", "Hemoglobina glicada (2ª dosagem) 7,64 % (acima) < 6,54 % (o laudo trazia <"},
    {"a glucose in mmol/L", R"j({"name":"Glicemia","value":"5,5","unit":"mmol/L","reference":"3,9 a 5,5"})j", "glicose",
     5.5 * 18.016, "mg/dL", "within", "Glicose 99,1 mg/dL 70,3 a 99,1 (o laudo trazia 3,9 a 5,5"},
    {"a ferritin in a unit the catalogue cannot convert",
     R"j({"name":"Ferritina","value":180,"unit":"pmol/L","reference":"30 a 400"})j", "ferritina", 180, "pmol/L", "within",
     "Ferritina (2ª dosagem) 180 pmol/L 30 a 400"},
    {"ionised calcium converted", R"j({"name":"Cálcio iônico","value":"1,20","unit":"mmol/L","reference":"1,12 a 1,32"})j",
     "calcio_ionico", 1.2 * 4.008, "mg/dL", "within", "Cálcio iônico 4,81 mg/dL 4,49 a 5,29 (o laudo trazia 1,12 a"},

    // A glucose curve keeps its times.
    {"the fasting glucose", R"j({"name":"Glicose jejum","value":85,"unit":"mg/dL","reference":"70 a 99"})j", "glicose", 85,
     "mg/dL", "within", "Glicose jejum 85 mg/dL 70 a 99"},
    {"the 60-minute glucose", R"j({"name":"Glicose 60 min","value":150,"unit":"mg/dL"})j", "glicose_60_min", 150, "mg/dL",
     nullptr, "Glicose 60 min 150 mg/dL"},
    {"the 120-minute glucose", R"j({"name":"Glicose 120 min","value":130,"unit":"mg/dL","reference":"Inferior a 140"})j",
     "glicose_120_min", 130, "mg/dL", "within", "Glicose 120 min 130 mg/dL Inferior a 140"},
    {"the 2-hour insulin", R"j({"name":"Insulina 2 horas","value":"45,3","unit":"µUI/mL"})j", "insulina_120_min", 45.3,
     "µUI/mL", nullptr, "Insulina 2 h 45,3 µUI/mL"},

    // The decimals the laboratory gave.
    {"a urine density with three decimals", R"j({"name":"Densidade urinária","value":"1,015","reference":"1,005 a 1,030"})j",
     "densidade_urinaria", 1.015, "", "within", "Densidade urinária 1,015 1,005 a 1,030"},
    {"one decimal", R"j({"name":"Hematócrito","value":"40,1","unit":"%","reference":"36,0 a 46,0"})j", "hematocrito", 40.1, "%",
     "within", "Hematócrito 40,1 % 36,0 a 46,0"},
    {"a whole number", R"j({"name":"Sódio","value":"140","unit":"mEq/L","reference":"136 a 145"})j", "sodio", 140, "mEq/L",
     "within", "Sódio 140 mEq/L 136 a 145"},
    {"two decimals, of the ultrasensitive CRP: an analyte of its own",
     R"j({"name":"PCR ultrassensível","value":"0,35","unit":"mg/dL","reference":"Inferior a 0,50 mg/dL"})j",
     "pcr_ultrassensivel", 3.5, "mg/L", "within",
     "Proteína C reativa ultrassensível 3,5 mg/L Inferior a 5,00 mg/L (o laudo"},
    {"albumin", R"j({"name":"Albumina","value":"4,2","unit":"g/dL","reference":"3,5 a 5,2"})j", "albumina", 4.2, "g/dL", "within",
     "Albumina 4,2 g/dL 3,5 a 5,2"},
    {"GGT", R"j({"name":"Gama GT","value":25,"unit":"U/L","reference":"Inferior a 38 U/L"})j", "ggt", 25, "U/L", "within",
     "Gama GT 25 U/L Inferior a 38 U/L"},
    {"PTH", R"j({"name":"Paratormônio","value":"45,0","unit":"pg/mL","reference":"15 a 65"})j", "pth", 45, "pg/mL", "within",
     "Paratormônio (PTH) 45 pg/mL 15 a 65"},
    {"homocysteine", R"j({"name":"Homocisteína","value":"9,5","unit":"µmol/L","reference":"5 a 15"})j", "homocisteina", 9.5,
     "µmol/L", "within", "Homocisteína 9,5 µmol/L 5 a 15"},
    {"folate above a lower limit", R"j({"name":"Ácido fólico","value":12,"unit":"ng/mL","reference":"> 3,9"})j", "folato", 12,
     "ng/mL", "within", "Folato 12 ng/mL > 3,9"},
    {"serum iron", R"j({"name":"Ferro sérico","value":80,"unit":"µg/dL","reference":"50 a 170"})j", "ferro", 80, "µg/dL",
     "within", "Ferro sérico 80 µg/dL 50 a 170"},
    {"transferrin saturation", R"j({"name":"Saturação da transferrina","value":"18","unit":"%","reference":"20 a 50"})j",
     "saturacao_transferrina", 18, "%", "below", "Saturação da transferrina 18 % (abaixo) 20 a 50"},
    {"transferrin", R"j({"name":"Transferrina","value":250,"unit":"mg/dL","reference":"200 a 360"})j", "transferrina", 250,
     "mg/dL", "within", "Transferrina 250 mg/dL 200 a 360"},
    {"phosphorus", R"j({"name":"Fósforo","value":"3,5","unit":"mg/dL","reference":"2,5 a 4,5"})j", "fosforo", 3.5, "mg/dL",
     "within", "Fósforo 3,5 mg/dL 2,5 a 4,5"},
};

// What the reading warns of the results it left out, or changed.
const char* const kAvisos[] = {
    "Cortisol: \"1e308 µg/dL\" não é um valor possível deste exame — confira no laudo; o resultado não foi "
    "aproveitado",
    "Vitamina D: \"1e308 ng/mL\" não é um valor possível deste exame — confira no laudo; o resultado não foi "
    "aproveitado",
    "Prolactina: \"1e999 ng/mL\" não é um valor possível deste exame — confira no laudo; o resultado não foi "
    "aproveitado",
    "T4 livre: \"1.250 ng/dL\" não é um valor possível deste exame — confira no laudo; o resultado não foi aproveitado",
    "Ácido úrico: \"1.200 mg/dL\" não é um valor possível deste exame — confira no laudo; o resultado não foi aproveitado",
    "Zinco: o laudo traz \"1.500\", que tanto pode ser 1500 quanto 1,5 — confira no laudo; o resultado não foi aproveitado",
    "Ferritina: veio em pmol/L e não sei converter para ng/mL — não compare esta coleta com as outras.",
};

// The fixture drives the application by named calls with JSON text, as the page does, and hands
// back what a user would see: report lines and spreadsheet bytes. Helpers that return a value use
// EXPECT, because a fatal ASSERT compiles only in a function returning void; they return something
// empty after a failure, and the test has to cope with that.
class ResultadosDoLaboratorio : public teste::ComLaboratorio {
 protected:
  // The lines of the consultation report of 05/03/2025, its pages kept as
  // images; `sexo` as the page sends it ("female", "male", null; none: not sent).
  std::vector<std::string> linhas_do_laudo(const std::string& imagens, const char* sexo = nullptr) {
    // The sex is inserted as raw JSON, so a caller passes the quotes along: R"("female")" yields
    // ,"sexo":"female" and "null" yields ,"sexo":null. The default nullptr leaves the field out
    // altogether, which is a different request from sending null.
    const Resposta pdf = chamar("salvar_laudo_pdf", std::string(R"({"nome":"Conceição Araújo","data":"2025-03-05")") +
                                                        (sexo ? std::string(",\"sexo\":") + sexo : "") + "}");
    // EXPECT records the failure and carries on, so the explicit return on the next line is what
    // stops the answer of a failed call from being taken for the path of a file.
    EXPECT_TRUE(pdf.sucesso) << pdf.json;
    if (!pdf.sucesso) return {};
    // The answer to a successful call is a bare JSON string holding the path of the PDF that was
    // written, not an object, hence texto() on the root.
    const std::string arquivo = ler_json(pdf.json)->texto();
    // The pages are rendered into the artefacts folder the build defines, under the name the
    // caller gives. The callers each use a different name, and a new test should do the same so
    // that its pages can be told from the others'. Zero is the result expected of a successful
    // rendering.
    EXPECT_EQ(teste::guardar_paginas_como_imagens(arquivo, QUORLANE_ARTEFATOS, imagens), 0);
    // The checks work on text extracted from the finished PDF, line by line. The cells of one
    // table row come back joined by blanks, as in "Leucócitos 6500 /mm³ 5500 /mm³ +1000 /mm³",
    // while a cell that wraps leaves its remainder on a line of its own. Changing a column's width
    // can thus move text between lines without changing any value.
    const auto lido = teste::ler_pdf(arquivo);
    EXPECT_TRUE(lido);
    std::vector<std::string> linhas;
    if (lido)
      for (const auto& l : lido->linhas) linhas.push_back(l.texto);
    // An unreadable PDF gives an empty list. Checks that some text is absent would pass on an
    // empty list, so the tests that rely on absence first assert that the list holds something.
    return linhas;
  }

  // A blood exam of hers stored as the page stores it (results as arrays).
  void guardar_exame(const char* data, const char* resultados) {
    // The results are raw JSON, an array of arrays in the order key, label, value, unit,
    // reference, with an empty key for an analyte outside the catalogue and null for no reference.
    // This path skips the reading by the model, which lets a test store values the reading itself
    // would leave out.
    const Resposta r = chamar("guardar_sangue", std::string(R"({"nome":"Conceição Araújo","data":")") + data +
                                                    R"(","resultados":)" + resultados + "}");
    // ASSERT leaves this helper, not the test that called it. After a failed store the test goes
    // on and its later comparisons fail as well, so the first failure in the output is the one to
    // look at.
    ASSERT_TRUE(r.sucesso) << r.json;
  }

  // The patient's spreadsheet of blood results, as written.
  std::string planilha_de_sangue() {
    const Resposta r = chamar("salvar_planilha_de_sangue", R"({"nome":"Conceição Araújo"})");
    EXPECT_TRUE(r.sucesso) << r.json;
    // The call answers with the path of the file, and the whole content is returned byte for byte,
    // so expectations include the byte order mark and the line feeds. A failed call gives an empty
    // string, which no expected spreadsheet equals.
    return r.sucesso ? teste::ler_arquivo(ler_json(r.json)->texto()) : "";
  }
};

// The whole table goes through one reading, one rating call and one stored exam. The steps depend
// on order: the position of a result in the answer is what links it to its row, first in guardados
// and then in numericos, so nothing here may sort or drop an element without the same being done
// to its partner.
TEST_F(ResultadosDoLaboratorio, ComoOsLaboratoriosBrasileirosImprimem) {
  // A floor rather than an exact count: rows can be added freely, but a table cut down by accident
  // fails instead of passing with fewer cases.
  ASSERT_GE(std::size(kResultados), 60u);
  std::string resposta = R"({"collected_at":"2025-03-05","results":[)";
  // The last character tells whether a comma is due. After the opening '[' the first object goes
  // in bare; from then on the text ends in '}' and a comma comes first. The closing "]}" is added
  // when the script is handed over.
  for (const auto& r : kResultados) resposta += std::string(resposta.back() == '[' ? "" : ",") + r.resposta;
  // The fake server has to hold its answer before the reading is asked for. One reply is scripted
  // because the reading of this one PDF is expected to ask the model once.
  servidor_.roteiro({teste::resposta_do_chat(resposta + "]}")});
  const auto laudo = raiz_ / "laudo.pdf";
  // The PDF prints three results while the scripted answer holds the whole table. What is checked
  // comes from the answer, so a new row in the table needs no new line here; the document serves
  // to give the reading a plausible laboratory report with a patient, a collection date and
  // results.
  teste::escrever_arquivo(laudo, teste::pdf_com_texto({"LABORATÓRIO SÃO LUCAS - Análises Clínicas",
                                                       "Paciente: Conceição Araújo   Data da coleta: 05/03/2025",
                                                       "Hemoglobina 12,5 g/dL Homens: 13,5 a 17,5; Mulheres: 12,0 a 15,5",
                                                       "Leucócitos 6.500 /mm3 4.000 a 11.000",
                                                       "TSH 2.350 µUI/mL 0.465 - 4.680",
                                                       "Responsável técnico: Dr. João Pereira CRM 12345"}));
  const Resposta lida = chamar("ler_exame_de_sangue",
                               escrever_compacto(Json::objeto().com("caminhos", Json::lista().acrescentar(laudo.string()))));
  // Fatal on purpose: everything below looks up members of this answer, and there would be nothing
  // to look up.
  ASSERT_TRUE(lida.sucesso) << lida.json;
  // The parsed document is kept in a named local because resultados and avisos are references into
  // it. Binding them straight to the temporary returned by ler_json would leave them dangling once
  // the statement ended.
  const Json leitura = *ler_json(lida.json);
  const auto& resultados = leitura.membro("results")->elementos();

  // The stored value and unit of each result, in the answer's order.
  std::vector<const Resultado*> guardados, numericos;
  // The pointers go into the constant table, which lives as long as the program, and they keep its
  // order. Rows marked kFora are skipped, so element k of the reading should be the k-th row that
  // is kept.
  for (const auto& r : kResultados)
    if (!std::isnan(r.valor)) guardados.push_back(&r);
  // The sizes have to match before anything is indexed. One result dropped or kept unexpectedly
  // would shift the ones after it, and each later comparison would then report a mismatch that has
  // nothing to do with its own row.
  ASSERT_EQ(resultados.size(), guardados.size()) << lida.json;
  // Collects the numeric results for the rating call, in step with numericos: the loop appends to
  // both together, so the k-th rating that comes back belongs to the k-th pointer.
  Json itens = Json::lista();
  for (std::size_t k = 0; k < guardados.size(); ++k) {
    const Resultado& r = *guardados[k];
    EXPECT_EQ(resultados[k].membro("key")->texto(), r.chave) << r.porque;
    // The unit is the one stored after normalising: counts written per mm3 or per µL are expected
    // as /mm³, and mUI/L as µUI/mL. A unit the catalogue cannot convert stays as it came, as
    // pmol/L does for ferritin.
    EXPECT_EQ(resultados[k].membro("unit")->texto(), r.unidade) << r.porque;
    // Rows left out were already filtered, so one equality is enough to separate text from
    // numbers. The continue matters: it keeps a result without a number away from the numeric
    // comparison and from the list to be rated.
    if (r.valor == kEmTexto) {
      // A text result carries an explicit null as its value with the wording beside it. Checking
      // both parts catches a reading that keeps "3-4" as text but also stores a 3 as the value.
      EXPECT_TRUE(resultados[k].membro("value")->nulo()) << r.porque;
      EXPECT_EQ(resultados[k].membro("text")->texto(), r.texto) << r.porque;
      continue;
    }
    // EXPECT_DOUBLE_EQ accepts a difference of four units in the last place, so a conversion has
    // to use the very factor the table names. An HbA1c of 60 mmol/mol is 60 * 0.09148 + 2.152 =
    // 7.6408 %; a factor rounded differently would fail even where the printed 7,64 stayed the
    // same.
    EXPECT_DOUBLE_EQ(resultados[k].membro("value")->numero().valor, r.valor) << r.porque;
    itens.acrescentar(teste::item_para_conferir(resultados[k]));
    numericos.push_back(&r);
  }
  // Each expected warning must appear word for word, at any position. Extra warnings do not fail
  // this test, so a warning about a result that should raise none goes unnoticed here; the tests
  // that compare the list with "[]" cover that for their own readings.
  const auto& avisos = leitura.membro("warnings")->elementos();
  for (const char* aviso : kAvisos)
    EXPECT_TRUE(std::any_of(avisos.begin(), avisos.end(), [&](const Json& a) { return a.texto() == aviso; }))
        << aviso << "\n" << lida.json;

  // The rating the page shows beside each.
  const Resposta avaliacao =
      chamar("conferir_referencias", escrever_compacto(Json::objeto().com("itens", std::move(itens))));
  // Checked before parsing, because the ratings below are indexed and a refused call brings no
  // array of them.
  ASSERT_TRUE(avaliacao.sucesso) << avaliacao.json;
  const Json avaliadas = *ler_json(avaliacao.json);
  const auto& posicoes = avaliadas.elementos();
  // One rating is expected per item sent, null included. With a shorter list the loop would read
  // past its end, and with a longer one the pairing with numericos would mean nothing.
  ASSERT_EQ(posicoes.size(), numericos.size());
  for (std::size_t k = 0; k < numericos.size(); ++k) {
    const Resultado& r = *numericos[k];
    // No rating is expressed as JSON null, so the two cases are checked differently. Where a
    // rating is expected, anything that is not a string is turned into the word "null", which
    // makes the failure message readable without asking a null for its text.
    if (r.posicao)
      EXPECT_EQ(posicoes[k].e_texto() ? posicoes[k].texto() : "null", r.posicao) << r.porque;
    else
      EXPECT_TRUE(posicoes[k].nulo()) << r.porque << ": " << escrever_compacto(posicoes[k]);
  }

  // Stored as read, then the consultation report's line of each.
  const Resposta guardado = chamar(
      "guardar_sangue", escrever_compacto(Json::objeto()
                                              .com("nome", "Conceição Araújo")
                                              .com("resultados", *leitura.membro("results"))
                                              .com("data", "2025-03-05T08:00:00")));
  // The results are stored exactly as the reading returned them, as objects, whereas guardar_exame
  // sends arrays. Both shapes go through the same call, so this test covers the object one.
  ASSERT_TRUE(guardado.sucesso) << guardado.json;
  std::vector<std::string> linhas;
  // A switch for the blood section of the report. The same analyte can also be printed in the
  // table of measures, and a match there must not hide a line missing from the blood table.
  bool no_sangue = false;
  for (const auto& l : linhas_do_laudo("laudo_resultados_de_laboratorio")) {
    // The flag is set before the line is added and cleared before it as well, so the section's
    // heading is included and the heading "Origem dos dados" is not. A report that no longer
    // printed this heading would leave linhas empty and fail every row below.
    if (l.starts_with("Exames de sangue (05/03/2025)")) no_sangue = true;
    if (l == "Origem dos dados") no_sangue = false;
    if (no_sangue) linhas.push_back(l);
  }
  // The check goes from the table to the report: each kept row needs at least one line that starts
  // with its text. Extra report lines are tolerated, because references wrap and leave
  // continuation lines that belong to no row.
  for (const Resultado* r : guardados)
    EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(), [&](const std::string& l) { return l.starts_with(r->no_laudo); }))
        << r->porque << ": " << r->no_laudo;
  // HasFailure is true once any check of the running test has failed, so a passing run stays
  // quiet, and a failing one shows the blood section as extracted, which is what a changed prefix
  // has to be compared with.
  if (::testing::Test::HasFailure())
    for (const auto& l : linhas) std::cout << "[ laudo    ] " << l << "\n";
}

// A ferritin in pmol/L, then in ng/mL, and a white count in thousands per
// mm³, then per mm³: the report charts the count in one unit and never draws
// the ferritin's fall from one unit to the other; the spreadsheet keeps the
// ferritin on two rows.
TEST_F(ResultadosDoLaboratorio, DuasUnidadesNoGraficoENaPlanilha) {
  // The count is stored in thousands, 5.5 mil/mm³, and has to come back as 5500 /mm³ to share a
  // series with the next visit. The ferritin in pmol/L has no conversion to ng/mL, so it must stay
  // apart.
  guardar_exame("2025-01-05T08:00:00",
          R"j([["ferritina","Ferritina",180,"pmol/L",null],["","Leucócitos",5.5,"mil/mm³","4,0 a 11,0"]])j");
  // Same analytes, other units: the ferritin now in ng/mL, the count already per mm³ with a
  // reference written in full. The report asked for below is the one of this later visit, so these
  // are its current values and the earlier ones can only appear as previous.
  guardar_exame("2025-03-05T08:00:00",
          R"j([["ferritina","Ferritina",80,"ng/mL","15 a 150"],["","Leucócitos",6500,"/mm³","4.000 a 11.000"]])j");
  const std::vector<std::string> linhas = linhas_do_laudo("laudo_duas_unidades");
  // Without this, the checks below that expect a line to be absent would pass on a report that
  // could not be read.
  ASSERT_FALSE(linhas.empty());
  // The whole line must be equal, not just its start. That is what lets "Ferritina 80 ng/mL" prove
  // that no previous value and no change follow it on the line.
  const auto tem = [&](std::string_view t) { return std::ranges::find(linhas, t) != linhas.end(); };
  // The title of a chart is the label with its unit in brackets. The count has two points in one
  // unit and gets a chart; the ferritin has a single point in each of two units, and neither title
  // may appear.
  EXPECT_TRUE(tem("Leucócitos (/mm³)")) << ::testing::PrintToString(linhas);
  EXPECT_FALSE(tem("Ferritina (ng/mL)")) << ::testing::PrintToString(linhas);
  EXPECT_FALSE(tem("Ferritina (pmol/L)")) << ::testing::PrintToString(linhas);
  // 6500 - 5500 = 1000, and 1000 / 5500 is 18.18 %, printed as +18,2 %. The percentage does not
  // fit the column and lands on the next extracted line, which is why it is looked for separately.
  EXPECT_TRUE(tem("Leucócitos 6500 /mm³ 5500 /mm³ +1000 /mm³")) << ::testing::PrintToString(linhas);
  EXPECT_TRUE(tem("(+18,2 %)")) << ::testing::PrintToString(linhas);
  EXPECT_TRUE(tem("Ferritina 80 ng/mL")) << ::testing::PrintToString(linhas);
  // 55,6 is the percentage that comparing across the units would give: (180 - 80) / 180 = 55.56 %.
  // Searching for the figure in every line catches such a comparison wherever the report might
  // print it.
  for (const auto& l : linhas) EXPECT_EQ(l.find("55,6"), std::string::npos) << l;

  // Rows follow the order in which a series first appears: ferritin in pmol/L and the count from
  // the January visit, then ferritin in ng/mL. An empty cell stands for a day without that series.
  // The reference shown for the count is the one of the later visit, 4.000 a 11.000, and not the
  // earlier 4,0 a 11,0.
  EXPECT_EQ(planilha_de_sangue(),
            "\xEF\xBB\xBF"
            "Exame;Unidade;05/01/2025;05/03/2025;Referência do laboratório\n"
            "Ferritina;pmol/L;180;;\n"
            "Leucócitos;/mm³;5500;6500;4.000 a 11.000\n"
            "Ferritina;ng/mL;;80;15 a 150\n");
}

// A woman's routine panel, a third of it printed per sex, the two ranges
// joined as laboratories join them: every one of those rated against her
// range on the page, in the report and in the summary once her sex is known,
// and none of them while it is not.
TEST_F(ResultadosDoLaboratorio, PainelDeRotinaDeUmaMulher) {
  // Each row is sent to the model's answer as text, value included, and carries two expected
  // ratings of the same number. Keeping both beside each other makes it visible whether a row can
  // tell the two sexes apart.
  struct Linha {
    const char* nome;
    const char* valor;
    const char* unidade;
    const char* referencia;
    const char* dela;   // her rating
    const char* dele;   // a man's, with the same values
  };
  // The order matters: the first twelve rows are those with one range per sex, and the loop over
  // the ratings knows them by index. In each of the twelve, dela and dele differ, so ranges taken
  // for the other sex cannot go unnoticed. The ranges are joined by semicolon, dash, slash, comma,
  // line feed or a mere blank, and name men first in some rows and women first in others.
  const Linha painel[] = {
      {"Hemoglobina", "12,4", "g/dL", "Homens: 13,5 a 17,5 g/dL; Mulheres: 12,0 a 15,5 g/dL", "within", "below"},
      {"Hematócrito", "38,0", "%", "Homem: 40 a 52 - Mulher: 35 a 47", "within", "below"},
      {"Hemácias", "4,30", "milhões/mm³", "Homens: 4,50 a 5,90 / Mulheres: 4,00 a 5,20", "within", "below"},
      {"Ferritina", "22", "ng/mL", "Homens: 30 a 400 ng/mL Mulheres: 13 a 150 ng/mL", "within", "below"},
      {"Ferro sérico", "60", "µg/dL", "H: 65 a 175; M: 50 a 170", "within", "below"},
      {"Creatinina", "0,68", "mg/dL", "Homens: 0,70 a 1,20\nMulheres: 0,50 a 0,90", "within", "below"},
      {"Ácido úrico", "6,2", "mg/dL", "Homens: 3,4 a 7,0 mg/dL / Mulheres: 2,4 a 5,7 mg/dL", "above", "within"},
      {"TGP", "38", "U/L", "Masculino: até 41 U/L, Feminino: até 33 U/L", "above", "within"},
      {"Gama GT", "45", "U/L", "Mulheres: 6 a 42 U/L; Homens: 10 a 71 U/L", "above", "within"},
      {"CPK", "210", "U/L", "Mulheres: 26 a 192 U/L Homens: 39 a 308 U/L", "above", "within"},
      {"VHS", "18", "mm/h", "Mulheres: até 20 mm/h\nHomens: até 15 mm/h", "within", "above"},
      {"HDL colesterol", "45", "mg/dL", "Homens: > 40 / Mulheres: > 50", "below", "within"},
      {"Glicose", "88", "mg/dL", "70 a 99", "within", "within"},
      {"TSH", "2,10", "µUI/mL", "0,45 a 4,50", "within", "within"},
      {"T4 livre", "1,10", "ng/dL", "0,93 a 1,70", "within", "within"},
      {"Colesterol total", "180", "mg/dL", "Desejável: < 190 mg/dL", "within", "within"},
      {"LDL colesterol", "110", "mg/dL", "Ótimo: < 100; Desejável: 100 a 129", "within", "within"},
      {"Triglicerídeos", "120", "mg/dL", "Desejável: < 150", "within", "within"},
      {"Vitamina D", "32", "ng/mL", "Suficiência: 30 a 100 ng/mL", "within", "within"},
      {"Vitamina B12", "450", "pg/mL", "197 a 771", "within", "within"},
      {"Sódio", "140", "mEq/L", "135 a 145", "within", "within"},
      {"Potássio", "4,2", "mEq/L", "3,5 a 5,1", "within", "within"},
      {"Cálcio", "9,4", "mg/dL", "8,6 a 10,3", "within", "within"},
      {"Albumina", "4,1", "g/dL", "3,5 a 5,2", "within", "within"},
      {"Ureia", "30", "mg/dL", "15 a 45", "within", "within"},
      {"PCR", "2,0", "mg/L", "Inferior a 5,0", "within", "within"},
      {"Leucócitos", "6.500", "/mm³", "4.000 a 11.000", "within", "within"},
      {"Plaquetas", "250.000", "/mm³", "150.000 a 450.000", "within", "within"},
      {"Hemoglobina glicada", "5,3", "%", "Normal: < 5,7%; Pré-diabetes: 5,7 a 6,4%", "within", "within"},
      {"Insulina", "8,0", "µUI/mL", "2,6 a 24,9", "within", "within"},
      {"Magnésio", "2,0", "mg/dL", "1,7 a 2,4", "within", "within"},
      {"Fosfatase alcalina", "80", "U/L", "35 a 104", "within", "within"},
  };
  // An exact count, unlike the floor of the first test, because the summaries below state how many
  // results they leave unnamed. Adding a row changes 20 and 25 as well as this number.
  ASSERT_EQ(std::size(painel), 32u);
  Json resultados = Json::lista();
  for (const auto& l : painel) {
    std::string referencia = l.referencia;
    for (std::size_t i; (i = referencia.find("\\n")) != std::string::npos;) referencia.replace(i, 2, "\n");
    resultados.acrescentar(
        Json::objeto().com("name", l.nome).com("value", l.valor).com("unit", l.unidade).com("reference", referencia));
  }
  // The answer is built as a Json document rather than pasted text, so the line feeds inside some
  // references are escaped on the way to the fake server and reach the reading as part of the
  // reference.
  servidor_.roteiro({teste::resposta_do_chat(escrever_compacto(
      Json::objeto().com("collected_at", "2025-03-05").com("results", std::move(resultados))))});
  const auto laudo = raiz_ / "painel.pdf";
  teste::escrever_arquivo(laudo, teste::pdf_com_texto({"LABORATÓRIO SÃO LUCAS - Análises Clínicas",
                                                       "Paciente: Conceição Araújo   Data da coleta: 05/03/2025",
                                                       "Hemoglobina 12,4 g/dL Homens: 13,5 a 17,5 g/dL; Mulheres: 12,0 a 15,5",
                                                       "Leucócitos 6.500 /mm3 4.000 a 11.000",
                                                       "Responsável técnico: Dr. João Pereira CRM 12345"}));
  const Resposta lida = chamar("ler_exame_de_sangue",
                               escrever_compacto(Json::objeto().com("caminhos", Json::lista().acrescentar(laudo.string()))));
  ASSERT_TRUE(lida.sucesso) << lida.json;
  const Json leitura = *ler_json(lida.json);
  const auto& lidos = leitura.membro("results")->elementos();
  // No result of the panel may be dropped or split, and the order must hold, since the ratings are
  // matched with painel by position.
  ASSERT_EQ(lidos.size(), 32u) << lida.json;

  // The page's ratings: hers, a man's, and none of the sex-dependent ones unknown.
  Json itens = Json::lista();
  // The same items serve three rating calls, so the list is serialised afresh in each and not
  // moved away. The only thing that differs between the calls is the sex.
  for (const Json& r : lidos) itens.acrescentar(teste::item_para_conferir(r));
  // Takes the sex as raw JSON and returns the array of ratings, one element per item. Returning
  // the document by value lets the three results live side by side for the comparison below.
  const auto avaliar = [&](const char* sexo) {
    const Resposta r = chamar("conferir_referencias", R"({"itens":)" + escrever_compacto(itens) + R"(,"sexo":)" + sexo + "}");
    EXPECT_TRUE(r.sucesso) << r.json;
    return *ler_json(r.json);
  };
  const Json dela = avaliar(R"("female")"), dele = avaliar(R"("male")"), sem_sexo = avaliar("null");
  for (std::size_t k = 0; k < std::size(painel); ++k) {
    // The element is compared in its serialised form, quotes included, so a null rating shows up
    // as null against "within" and cannot be mistaken for an empty text.
    EXPECT_EQ(escrever_compacto(dela.elementos()[k]), std::string("\"") + painel[k].dela + "\"") << painel[k].nome;
    EXPECT_EQ(escrever_compacto(dele.elementos()[k]), std::string("\"") + painel[k].dele + "\"") << painel[k].nome;
    // Ties the rule to the position in painel: a thirteenth row with ranges per sex would have to
    // go among the first ones, with this limit raised.
    const bool por_sexo = k < 12;
    // Works in both directions. With the sex unknown, a row with two ranges must have no rating,
    // and a row with one range must still have its own; a rating that vanished for everyone would
    // fail on the twenty common rows.
    EXPECT_EQ(sem_sexo.elementos()[k].nulo(), por_sexo) << painel[k].nome;
  }

  // Stored, then the summary copied into the chart note names only her own
  // results outside her ranges.
  const Resposta guardado = chamar("guardar_sangue", escrever_compacto(Json::objeto()
                                                                        .com("nome", "Conceição Araújo")
                                                                        .com("resultados", *leitura.membro("results"))
                                                                        .com("data", "2025-03-05T08:00:00")));
  ASSERT_TRUE(guardado.sucesso) << guardado.json;
  const auto resumo = [&](const char* sexo) {
    const Resposta r = chamar("resumo_da_consulta",
                              std::string(R"({"nome":"Conceição Araújo","data":"2025-03-05","sexo":)") + sexo + "}");
    EXPECT_TRUE(r.sucesso) << r.json;
    const std::string t = ler_json(r.json)->texto();
    // Drops whatever the summary prints before the blood results. If the heading is missing, find
    // returns npos and substr throws std::out_of_range, which GoogleTest reports as a failure of
    // the test.
    return t.substr(t.find("Exames de sangue"));
  };
  // Seven results open the list though they are within range, then the five outside her ranges
  // follow with their mark: 32 - 7 - 5 = 20 remain, the number at the end. The ferritin of 22 and
  // the haemoglobin of 12,4 carry no mark, although both lie below the men's range. Trailing zeros
  // go, so a TSH sent as 2,10 reads 2,1.
  EXPECT_EQ(resumo(R"("female")"),
            "Exames de sangue de 05/03/2025: hemoglobina 12,4 g/dL; ferritina 22 ng/mL; Vitamina D 32 ng/mL; "
            "Vitamina B12 450 pg/mL; TSH 2,1 µUI/mL; hemoglobina glicada 5,3 %; Proteína C reativa 2 mg/L; "
            "ácido úrico 6,2 mg/dL (acima da referência); TGP (ALT) 38 U/L (acima da referência); Gama GT 45 U/L "
            "(acima da referência); CPK 210 U/L (acima da referência); HDL 45 mg/dL (abaixo da referência); "
            "e mais 20 resultados.");
  // Without the sex, the five results disappear from the list instead of being named without a
  // mark, so 32 - 7 = 25 remain. The closing sentence counts the twelve that could not be
  // compared, including the haemoglobin and the ferritin that are still listed.
  EXPECT_EQ(resumo("null"),
            "Exames de sangue de 05/03/2025: hemoglobina 12,4 g/dL; ferritina 22 ng/mL; Vitamina D 32 ng/mL; "
            "Vitamina B12 450 pg/mL; TSH 2,1 µUI/mL; hemoglobina glicada 5,3 %; Proteína C reativa 2 mg/L; "
            "e mais 25 resultados. Sexo do paciente não informado: 12 resultados com referência por sexo não foram "
            "comparados à faixa.");

  // The report marks her results outside her ranges, in the measures table
  // and in the blood table alike, and none while her sex is not known.
  const auto marcas = [&](const char* sexo, const std::string& imagens) {
    // Collects the lines carrying either mark anywhere in them, whatever table they are in. The
    // page images get a separate name per call, since two reports of the same visit are made here.
    std::vector<std::string> r;
    for (const auto& l : linhas_do_laudo(imagens, sexo))
      if (l.find("(acima)") != std::string::npos || l.find("(abaixo)") != std::string::npos) r.push_back(l);
    return r;
  };
  const auto marcadas = marcas(R"("female")", "laudo_painel_de_uma_mulher");
  // Five results outside her ranges, each in two tables, make ten lines. The total rules out a
  // mark on any further result, and the loop below rules out ten lines made up of some other mix.
  EXPECT_EQ(marcadas.size(), 10u) << ::testing::PrintToString(marcadas);
  // The number two stands for one line in the table of measures and one in the blood table. A mark
  // lost in one of them gives a count of 1, and the same line printed twice in one table only is
  // not told apart by this check.
  for (const char* inicio : {"Ácido úrico 6,2 mg/dL (acima)", "TGP (ALT) 38 U/L (acima)", "Gama GT 45 U/L (acima)",
                             "CPK 210 U/L (acima)", "HDL 45 mg/dL (abaixo)"})
    EXPECT_EQ(std::ranges::count_if(marcadas, [&](const std::string& l) { return l.starts_with(inicio); }), 2)
        << inicio << "\n" << ::testing::PrintToString(marcadas);
  // Here the sex is sent as an explicit null. The twenty rows with a single range are within it,
  // so with the twelve others unrated not one mark may be left in the report.
  EXPECT_EQ(marcas("null", "laudo_painel_sem_sexo"), std::vector<std::string>{});
}

// Names that hold a catalogue analyte's name and are another analyte, read
// over the fake model server and stored after an earlier exam: each keeps
// its own name and unit in a series of its own; a fasting time in a name is
// the fasting glucose, compared with the earlier one.
TEST_F(ResultadosDoLaboratorio, NomeQueContemOutroFicaComOSeu) {
  // These five analytes are the ones whose names are contained in the names read below. Without
  // earlier values of glucose, haemoglobin, creatinine, HDL and iron, a result filed under the
  // wrong analyte would have nothing to be compared with, and the report could not show it.
  const Resposta antes = chamar(
      "guardar_sangue",
      R"j({"nome":"Conceição Araújo","data":"2025-01-05T08:00:00","resultados":[)j"
      R"j(["glicose","Glicose",85,"mg/dL","70 a 99"],["hemoglobina","Hemoglobina",13.0,"g/dL",null],)j"
      R"j(["creatinina","Creatinina",0.8,"mg/dL",null],["hdl","HDL",50,"mg/dL",null],)j"
      R"j(["ferro","Ferro sérico",80,"µg/dL",null]]})j");
  ASSERT_TRUE(antes.sucesso) << antes.json;

  // The cases come in two groups: names that contain a catalogue name and must stay outside it,
  // with an empty key, and the catalogue analytes themselves, which must still be recognised. A
  // rule made stricter to pass the first group would be caught by the second.
  const struct {
    const char* resposta;  // the model's object for the result
    const char* chave;     // empty: outside the catalogue
    // Outside the catalogue it is the name exactly as the laboratory gave it. Inside, it is the
    // catalogue's label, so "Colesterol HDL" becomes "HDL" and "Glicose (jejum de 8 horas)"
    // becomes "Glicose jejum".
    const char* rotulo;
    double valor;  // NAN: a result in text
    const char* unidade;
  } casos[] = {
      {R"j({"name":"Índice de Castelli I (CT/HDL)","value":"3,8","reference":"Até 4,4"})j", "",
       "Índice de Castelli I (CT/HDL)", 3.8, ""},
      {R"j({"name":"Relação Colesterol Total/HDL","value":"3,8","reference":"Até 4,4"})j", "",
       "Relação Colesterol Total/HDL", 3.8, ""},
      {R"j({"name":"Capacidade total de ligação do ferro","value":"320","unit":"µg/dL","reference":"250 a 450"})j",
       "", "Capacidade total de ligação do ferro", 320, "µg/dL"},
      {R"j({"name":"Hemoglobina Corpuscular Média","value":"29,5","unit":"pg","reference":"27 a 32"})j",
       "", "Hemoglobina Corpuscular Média", 29.5, "pg"},
      {R"j({"name":"Concentração de Hemoglobina Corpuscular Média","value":"31,5","unit":"g/dL","reference":"31,0 a 36,0"})j",
       "", "Concentração de Hemoglobina Corpuscular Média", 31.5, "g/dL"},
      {R"j({"name":"Clearance de creatinina","value":"95","unit":"mL/min","reference":"75 a 125"})j",
       "", "Clearance de creatinina", 95, "mL/min"},
      {R"j({"name":"Creatinina urinária","value":"112","unit":"mg/dL","reference":"28 a 217"})j",
       "", "Creatinina urinária", 112, "mg/dL"},
      {R"j({"name":"Relação albumina/creatinina","value":"12","unit":"mg/g","reference":"< 30"})j",
       "", "Relação albumina/creatinina", 12, "mg/g"},
      {R"j({"name":"Relação proteína/creatinina urinária","value":"0,15","reference":"< 0,2"})j",
       "", "Relação proteína/creatinina urinária", 0.15, ""},
      {R"j({"name":"Relação TGO/TGP","value":"1,4","reference":"Até 1,0"})j", "", "Relação TGO/TGP",
       1.4, ""},
      {R"j({"name":"Hemoglobina (urina)","value":"+/4+","reference":"Negativo"})j", "",
       "Hemoglobina (urina)", NAN, ""},
      {R"j({"name":"Glicose (urina)","value":"100","unit":"mg/dL","reference":"Negativo"})j", "",
       "Glicose (urina)", 100, "mg/dL"},
      {R"j({"name":"Glicose (jejum de 8 horas)","value":"92","unit":"mg/dL","reference":"70 a 99"})j",
       "glicose", "Glicose jejum", 92, "mg/dL"},
      // Beside them, the analytes themselves as laboratories name them.
      {R"j({"name":"Hemoglobina","value":"13,5","unit":"g/dL"})j", "hemoglobina", "Hemoglobina",
       13.5, "g/dL"},
      {R"j({"name":"Colesterol HDL","value":"52","unit":"mg/dL"})j", "hdl", "HDL", 52, "mg/dL"},
      {R"j({"name":"Ferro sérico","value":"90","unit":"µg/dL"})j", "ferro", "Ferro sérico", 90,
       "µg/dL"},
      {R"j({"name":"Creatinina sérica","value":"0,9","unit":"mg/dL"})j", "creatinina", "Creatinina",
       0.9, "mg/dL"},
  };
  std::string resposta = R"({"collected_at":"2025-03-05","results":[)";
  // The objects are joined in table order, with no comma after the opening bracket, because the
  // results are later matched with casos by index.
  for (const auto& c : casos)
    resposta += std::string(resposta.back() == '[' ? "" : ",") + c.resposta;
  servidor_.roteiro({teste::resposta_do_chat(resposta + "]}")});
  const auto laudo = raiz_ / "laudo.pdf";
  // Only the two ratio lines are printed as results, both without a unit. They test the choice of
  // lines sent to the model, while the results themselves come from the scripted answer.
  teste::escrever_arquivo(
      laudo, teste::pdf_com_texto({"LABORATÓRIO SÃO LUCAS - Análises Clínicas",
                                   "Paciente: Conceição Araújo   Data da coleta: 05/03/2025",
                                   "Índice de Castelli I (CT/HDL) 3,8 Até 4,4",
                                   "Relação TGO/TGP 1,4 Até 1,0",
                                   "Responsável técnico: Dr. João Pereira CRM 12345"}));
  const Resposta lida = chamar(
      "ler_exame_de_sangue",
      escrever_compacto(Json::objeto().com("caminhos", Json::lista().acrescentar(laudo.string()))));
  ASSERT_TRUE(lida.sucesso) << lida.json;
  const Json leitura = *ler_json(lida.json);
  // Both lines without a unit went to the model (41 and 27 characters, each
  // with its line feed): choosing the lines stays generous.
  EXPECT_EQ(leitura.membro("sentCharacters")->numero().valor, 70) << lida.json;
  const auto& resultados = leitura.membro("results")->elementos();
  // Nothing may be dropped here, not even the dipstick result, which has no number. Equal sizes
  // are also what allows indexing casos with k.
  ASSERT_EQ(resultados.size(), std::size(casos)) << lida.json;
  for (std::size_t k = 0; k < resultados.size(); ++k) {
    const auto& c = casos[k];
    const Json& r = resultados[k];
    EXPECT_EQ(r.membro("key")->texto(), c.chave) << c.resposta;
    EXPECT_EQ(r.membro("label")->texto(), c.rotulo) << c.resposta;
    EXPECT_EQ(r.membro("unit")->texto(), c.unidade) << c.resposta;
    // In this table NAN means a result kept as text, not one left out as kFora does in the first
    // test. The value must be null and a text must be present; the exact wording is checked later,
    // through the spreadsheet.
    if (std::isnan(c.valor))
      EXPECT_TRUE(r.membro("value")->nulo() && r.membro("text")->e_texto()) << escrever_compacto(r);
    else
      EXPECT_DOUBLE_EQ(r.membro("value")->numero().valor, c.valor) << c.resposta;
  }
  // Stricter than a search for particular warnings: the list must be empty, so a name resembling a
  // catalogue analyte may not even raise a doubt.
  EXPECT_EQ(escrever_compacto(*leitura.membro("warnings")), "[]");

  const Resposta guardado =
      chamar("guardar_sangue", escrever_compacto(Json::objeto()
                                                     .com("nome", "Conceição Araújo")
                                                     .com("resultados", *leitura.membro("results"))
                                                     .com("data", "2025-03-05T08:00:00")));
  ASSERT_TRUE(guardado.sucesso) << guardado.json;

  // The consultation report compares each with its own earlier value only.
  const std::vector<std::string> linhas = linhas_do_laudo("laudo_nome_que_contem_outro");
  // This line is the header of the table of measures with its four column titles joined by blanks.
  // It marks where the rows to compare begin.
  const auto inicio = std::ranges::find(linhas, "Medida Resultado Anterior Variação");
  // Fatal, because the next lines step forward from this iterator, and advancing past the end is
  // undefined behaviour.
  ASSERT_NE(inicio, linhas.end()) << ::testing::PrintToString(linhas);
  // The table ends where the section of charts begins. Were that heading missing, the range would
  // run to the last line of the report and the comparison would fail with the surplus shown.
  const auto fim = std::find(inicio, linhas.end(), "Evolução");
  // The whole table is compared, so an analyte compared with a foreign value shows as an
  // unexpected previous column. The five known ones have their own: glucose 92 - 85 = 7, and 7 /
  // 85 = 8.2 %; haemoglobin 13,5 - 13 = 0,5, and 0,5 / 13 = 3.8 %. The urine haemoglobin is
  // missing because it is text, and the rows are in the report's order, not that of the answer.
  EXPECT_EQ(std::vector<std::string>(inicio + 1, fim),
            (std::vector<std::string>{
                "Capacidade total de ligação do ferro 320 µg/dL",
                "Clearance de creatinina 95 mL/min",
                "Concentração de Hemoglobina Corpuscular Média 31,5 g/dL",
                "Creatinina 0,9 mg/dL 0,8 mg/dL +0,1 mg/dL (+12,5 %)",
                "Creatinina urinária 112 mg/dL",
                "Ferro sérico 90 µg/dL 80 µg/dL +10 µg/dL (+12,5 %)",
                "Glicose jejum 92 mg/dL 85 mg/dL +7 mg/dL (+8,2 %)",
                "Glicose (urina) 100 mg/dL",
                "HDL 52 mg/dL 50 mg/dL +2 mg/dL (+4,0 %)",
                "Hemoglobina 13,5 g/dL 13 g/dL +0,5 g/dL (+3,8 %)",
                "Hemoglobina Corpuscular Média 29,5 pg",
                "Índice de Castelli I (CT/HDL) 3,8",
                "Relação albumina/creatinina 12 mg/g",
                "Relação Colesterol Total/HDL 3,8",
                "Relação proteína/creatinina urinária 0,15",
                "Relação TGO/TGP 1,4 (acima)",  // marked as in the blood table
            }));

  // The spreadsheet: one row per series, the urine glucose on its own, the
  // dipstick as the laboratory wrote it.
  EXPECT_EQ(planilha_de_sangue(),
            "\xEF\xBB\xBF"
            "Exame;Unidade;05/01/2025;05/03/2025;Referência do laboratório\n"
            "Glicose;mg/dL;85;92;70 a 99\n"
            "Hemoglobina;g/dL;13;13,5;\n"
            "Creatinina;mg/dL;0,8;0,9;\n"
            "HDL;mg/dL;50;52;\n"
            "Ferro sérico;µg/dL;80;90;\n"
            "Índice de Castelli I (CT/HDL);;;3,8;Até 4,4\n"
            "Relação Colesterol Total/HDL;;;3,8;Até 4,4\n"
            "Capacidade total de ligação do ferro;µg/dL;;320;250 a 450\n"
            "Hemoglobina Corpuscular Média;pg;;29,5;27 a 32\n"
            "Concentração de Hemoglobina Corpuscular Média;g/dL;;31,5;31,0 a 36,0\n"
            "Clearance de creatinina;mL/min;;95;75 a 125\n"
            "Creatinina urinária;mg/dL;;112;28 a 217\n"
            "Relação albumina/creatinina;mg/g;;12;< 30\n"
            "Relação proteína/creatinina urinária;;;0,15;< 0,2\n"
            "Relação TGO/TGP;;;1,4;Até 1,0\n"
            "Glicose (urina);mg/dL;;100;Negativo\n"
            "Hemoglobina (urina);;;'+/4+;Negativo\n");
}

// Adds helpers for whole visits: ler gives the results as Json, guardar stores that same value
// untouched, and comparar and resumo show what later screens make of it. The base fixture's tests
// are not run again, since TEST_F registers a test for the one class it names.
class ColetasDoLaboratorio : public ResultadosDoLaboratorio {
 protected:
  // One report read over the fake model server: its results as the page
  // receives them.
  Json ler(const std::string& resposta) {
    // The script is replaced at each call, so a test can read several different reports one after
    // the other. The PDF is the same text each time; the answer alone decides which results come
    // back.
    servidor_.roteiro({teste::resposta_do_chat(resposta)});
    const auto laudo = raiz_ / "laudo.pdf";
    teste::escrever_arquivo(laudo, teste::pdf_com_texto({"LABORATÓRIO SÃO LUCAS - Análises Clínicas",
                                                         "Paciente: Conceição Araújo   Data da coleta: 20/02/2025",
                                                         "Glicose 92 mg/dL 70 a 99",
                                                         "Proteína C reativa ultrassensível 2,1 mg/L < 3,0 mg/L",
                                                         "Hemoglobina (urina) ++ Negativo",
                                                         "Responsável técnico: Dr. João Pereira CRM 12345"}));
    const Resposta lida = chamar("ler_exame_de_sangue",
                                 escrever_compacto(Json::objeto().com("caminhos", Json::lista().acrescentar(laudo.string()))));
    EXPECT_TRUE(lida.sucesso) << lida.json;
    const Json leitura = *ler_json(lida.json);
    // The reports used with this helper are meant to be free of doubts. A warning would mean that
    // a result was left out or changed, and the comparisons in the test would then fail for a
    // reason harder to see.
    EXPECT_EQ(escrever_compacto(*leitura.membro("warnings")), "[]");
    // Returned by value, a copy of the member, because the document it belongs to is local and
    // ends with the method.
    return *leitura.membro("results");
  }
  // The collection carries its time of day, not just its date. Two collections of one day are told
  // apart by it, in the spreadsheet's columns and in the labels of the comparison.
  void guardar(const Json& resultados, const char* coleta) {
    const Resposta r = chamar("guardar_sangue", escrever_compacto(Json::objeto()
                                                                     .com("nome", "Conceição Araújo")
                                                                     .com("resultados", resultados)
                                                                     .com("data", coleta)));
    ASSERT_TRUE(r.sucesso) << r.json;
  }
  // The rows of comparar_consultas as "label: from → to (change)".
  std::vector<std::string> comparar(const char* de, const char* ate) {
    const Resposta r = chamar("comparar_consultas", std::string(R"({"nome":"Conceição Araújo","de":")") + de +
                                                        R"(","ate":")" + ate + R"("})");
    EXPECT_TRUE(r.sucesso) << r.json;
    std::vector<std::string> linhas;
    // A missing side is JSON null and is written as a dash, so that it cannot be confused with a
    // zero. Numbers get one decimal and a comma: 90 becomes 90,0.
    const auto numero = [](const Json* v) { return v->nulo() ? std::string("—") : numero_com_virgula(v->numero().valor, 1); };
    // Named so that it outlives the loop: before C++23, a temporary created inside the range
    // expression is destroyed before the first pass, and the rows would be read from freed memory.
    const Json comparacao = *ler_json(r.json);
    for (const Json& l : comparacao.membro("rows")->elementos())
      linhas.push_back(l.membro("label")->texto() + ": " + numero(l.membro("from")) + " → " + numero(l.membro("to")) +
                       " (" + numero(l.membro("change")) + ")");
    return linhas;
  }
  std::string resumo(const char* dia) {
    // No sex is sent here. The analytes read by these tests have a single range each, so their
    // marks do not depend on it.
    const Resposta r = chamar("resumo_da_consulta", std::string(R"({"nome":"Conceição Araújo","data":")") + dia + R"("})");
    EXPECT_TRUE(r.sucesso) << r.json;
    const std::string t = ler_json(r.json)->texto();
    return t.substr(t.find("Exames de sangue"));
  }
};

// A panel with the plain and the ultrasensitive CRP, read and stored after
// an older file whose CRP is the plain one: two analytes, never one line of
// values, each compared only with its own.
TEST_F(ColetasDoLaboratorio, PcrUltrassensivelNaoEAPcr) {
  // Stored directly as an array, without a reading, to stand for an older file. Its single CRP is
  // the plain one, which is what the new ultrasensitive value must not be joined to.
  guardar(*ler_json(R"j([["pcr","Proteína C reativa",3.0,"mg/L","Inferior a 5,0"]])j"), "2024-09-10T08:00:00");
  // Both CRPs use mg/L and their names share a beginning, so neither the unit nor a search for
  // part of the name separates them. The third result has a fasting time in its name and must
  // still end up as the catalogue's glucose.
  const Json lidos = ler(R"j({"collected_at":"2025-02-20","results":[)j"
                         R"j({"name":"Proteína C reativa","value":"4,0","unit":"mg/L","reference":"Inferior a 5,0"},)j"
                         R"j({"name":"Proteína C reativa ultrassensível","value":"2,1","unit":"mg/L","reference":"< 3,0 mg/L"},)j"
                         R"j({"name":"Glicose - jejum mínimo de 8 horas","value":"92","unit":"mg/dL","reference":"70 a 99"}]})j");
  const struct {
    const char* chave;
    const char* rotulo;
    double valor;
  } esperados[] = {{"pcr", "Proteína C reativa", 4},
                   {"pcr_ultrassensivel", "Proteína C reativa ultrassensível", 2.1},
                   {"glicose", "Glicose jejum", 92}};
  // Checked first because the loop indexes the results by the position in esperados.
  ASSERT_EQ(lidos.elementos().size(), std::size(esperados)) << escrever_compacto(lidos);
  Json itens = Json::lista();
  for (std::size_t k = 0; k < std::size(esperados); ++k) {
    const Json& r = lidos.elementos()[k];
    EXPECT_EQ(r.membro("key")->texto(), esperados[k].chave);
    EXPECT_EQ(r.membro("label")->texto(), esperados[k].rotulo);
    EXPECT_DOUBLE_EQ(r.membro("value")->numero().valor, esperados[k].valor);
    itens.acrescentar(teste::item_para_conferir(r));
  }
  const Resposta avaliacao = chamar("conferir_referencias", escrever_compacto(Json::objeto().com("itens", std::move(itens))));
  ASSERT_TRUE(avaliacao.sucesso) << avaliacao.json;
  // The answer is compared as text, so it has to be compact JSON with nothing between the
  // elements. The 2,1 is within its own limit of 3,0 and the 4,0 within 5,0; had the plain CRP
  // been judged by the limit of the other, it would read "above".
  EXPECT_EQ(avaliacao.json, R"(["within","within","within"])");
  guardar(lidos, "2025-02-20T08:00:00");

  // The series, the comparison and the summary keep the two apart.
  const Resposta evolucao = chamar("evolucao", R"({"nome":"Conceição Araújo"})");
  ASSERT_TRUE(evolucao.sucesso) << evolucao.json;
  std::vector<std::string> series;
  const Json todas = *ler_json(evolucao.json);
  // Each series is flattened to one text: key, label and the points in order. The key carries the
  // prefix sangue_, which sets it apart from the key the reading gives, pcr against sangue_pcr.
  for (const Json& s : todas.elementos()) {
    std::string pontos;
    for (const Json& p : s.membro("points")->elementos()) pontos += " " + numero_com_virgula(p.membro("value")->numero().valor, 1);
    series.push_back(s.membro("key")->texto() + " " + s.membro("label")->texto() + ":" + pontos);
  }
  // The plain CRP has two points, 3,0 and 4,0, and the ultrasensitive one a single point. If the
  // two were merged, three values would stand in one series, with 2,1 looking like a fall on the
  // same day.
  EXPECT_EQ(series, (std::vector<std::string>{"sangue_glicose Glicose jejum: 92,0",
                                              "sangue_pcr Proteína C reativa: 3,0 4,0",
                                              "sangue_pcr_ultrassensivel Proteína C reativa ultrassensível: 2,1"}));
  // The change is the later value less the earlier one, 4,0 - 3,0 = 1,0. A series measured at only
  // one of the visits still has its row, with a dash for the missing side and for the change.
  EXPECT_EQ(comparar("2024-09-10", "2025-02-20"),
            (std::vector<std::string>{"Glicose jejum: — → 92,0 (—)", "Proteína C reativa: 3,0 → 4,0 (1,0)",
                                      "Proteína C reativa ultrassensível: — → 2,1 (—)"}));
  // Both CRPs are named although they are within range, while the glucose, also within range, is
  // only counted in "mais 1 resultado".
  EXPECT_EQ(resumo("2025-02-20"),
            "Exames de sangue de 20/02/2025: Proteína C reativa 4 mg/L; Proteína C reativa ultrassensível 2,1 mg/L; "
            "e mais 1 resultado.");
}

// A day of two collections, the fasting one of 07:00 holding its glucose
// twice (no time tells the two apart), the 10:00 one a glucose of 260 and
// results in text: every result is on the spreadsheet, each column headed
// with its time and each row labelled with what all its results are; every
// result is in a row of the comparison; the summary names the positive
// text result as outside its reference.
TEST_F(ColetasDoLaboratorio, DuasColetasDoDiaRepeticoesETextoPositivo) {
  // The single earlier glucose is named without fasting. It is what every glucose of the later day
  // can be compared with, and its plain label keeps the first spreadsheet row from being called a
  // fasting one.
  guardar(*ler_json(R"j([["glicose","Glicose",90,"mg/dL","70 a 99"]])j"), "2025-01-10T08:00:00");
  // Two names for the same analyte in one report, both read as the fasting glucose, and both must
  // survive with their own values 92 and 95. The reading is complete before the store begins, as
  // its result is the argument.
  guardar(ler(R"j({"collected_at":"2025-02-20","results":[)j"
              R"j({"name":"Glicose - jejum mínimo de 8 horas","value":"92","unit":"mg/dL","reference":"70 a 99"},)j"
              R"j({"name":"Glicemia de jejum","value":"95","unit":"mg/dL","reference":"70 a 99"}]})j"),
          "2025-02-20T07:00:00");
  // The same day three hours later. The glucose has no fasting in its name and another reference,
  // and the texts cover the cases that matter for a negative reference: one that contradicts it,
  // one equal to it, and one that says the same in other words, "Não reagente" against "Não
  // reativo".
  guardar(ler(R"j({"collected_at":"2025-02-20","results":[)j"
              R"j({"name":"Glicose","value":"260","unit":"mg/dL","reference":"Inferior a 140"},)j"
              R"j({"name":"Hemoglobina (urina)","value":"++","reference":"Negativo"},)j"
              R"j({"name":"Nitrito","value":"Negativo","reference":"Negativo"},)j"
              R"j({"name":"Anti-HCV","value":"Não reagente","reference":"Não reativo"},)j"
              R"j({"name":"Urobilinogênio","value":"Normal","reference":"Normal"}]})j"),
          "2025-02-20T10:00:00");

  // The first glucose row takes the first value of each collection, 90, 92 and 260, and drops
  // "jejum" from its label because not all of them are fasting. The repeated 95 gets a second row,
  // where the label can keep it. A spreadsheet takes a cell starting with a plus for a formula, so
  // ++ is written with an apostrophe before it, while "Negativo" is left as it is.
  EXPECT_EQ(planilha_de_sangue(),
            "\xEF\xBB\xBF"
            "Exame;Unidade;10/01/2025;20/02/2025 07:00;20/02/2025 10:00;Referência do laboratório\n"
            "Glicose (1ª dosagem);mg/dL;90;92;260;Inferior a 140\n"
            "Glicose jejum (2ª dosagem);mg/dL;;95;;70 a 99\n"
            "Hemoglobina (urina);;;;'++;Negativo\n"
            "Nitrito;;;;Negativo;Negativo\n"
            "Anti-HCV;;;;Não reagente;Não reativo\n"
            "Urobilinogênio;;;;Normal;Normal\n");

  // One earlier value against three later ones gives three rows, each measured from the same 90:
  // 92 - 90 = 2, 95 - 90 = 5 and 260 - 90 = 170. The time tells the collections apart, and the
  // dosage number is added only at 07:00, where the time alone does not.
  EXPECT_EQ(comparar("2025-01-10", "2025-02-20"),
            (std::vector<std::string>{"Glicose (07:00, 1ª dosagem): 90,0 → 92,0 (2,0)",
                                      "Glicose (07:00, 2ª dosagem): 90,0 → 95,0 (5,0)",
                                      "Glicose (10:00): 90,0 → 260,0 (170,0)"}));
  // With the dates exchanged the three values come first and a single one follows. No pairing is
  // made then: all four values have rows of their own with a dash on the other side, so nothing is
  // lost and no change is shown.
  EXPECT_EQ(comparar("2025-02-20", "2025-01-10"),
            (std::vector<std::string>{"Glicose: — → 90,0 (—)", "Glicose jejum (07:00, 1ª dosagem): 92,0 → — (—)",
                                      "Glicose jejum (07:00, 2ª dosagem): 95,0 → — (—)",
                                      "Glicose (10:00): 260,0 → — (—)"}));
  const Resposta evolucao = chamar("resumo_da_evolucao", R"({"nome":"Conceição Araújo","de":"2025-02-20","ate":"2025-01-10"})");
  ASSERT_TRUE(evolucao.sucesso) << evolucao.json;
  // The text summary has to agree with the rows above and list the four under measured at one
  // visit only, with the first letter in lower case. The check is for a part of the text, so the
  // wording around it may change.
  EXPECT_NE(ler_json(evolucao.json)->texto().find("Medido em só uma das consultas: glicose, glicose jejum (07:00, 1ª dosagem), "
                                                   "glicose jejum (07:00, 2ª dosagem), glicose (10:00)."),
            std::string::npos)
      << evolucao.json;

  // Two results named and five counted make the seven of the day, both collections together. The
  // positive dipstick has no number to be above anything, hence "fora da referência" instead of
  // "acima". "Não reagente" beside "Não reativo" is not named, though the words differ.
  EXPECT_EQ(resumo("2025-02-20"),
            "Exames de sangue de 20/02/2025: glicose 260 mg/dL (acima da referência); hemoglobina (urina) ++ (fora da "
            "referência); e mais 5 resultados.");
}

// One laboratory line, read and rated alone (beside a sodium, so that no
// reading is empty): the result kept, or none and the reading's warnings.
struct LinhaLida {
  // Empty when the reading did not return exactly the line and the sodium, which is how a line
  // left out shows itself. The warnings then tell why.
  std::optional<Json> resultado;
  // Filled for kept and dropped lines alike, because it is gathered before the number of results
  // is looked at.
  std::vector<std::string> avisos;
  std::optional<std::string> posicao;  // rated with the sex unknown
};

// Reads one laboratory line at a time, so that a case left out cannot shift the others and its
// warnings belong to it alone. The PDF is written once per test and reused, since only the
// scripted answer differs between cases.
class LinhaDoLaboratorio : public ResultadosDoLaboratorio {
 protected:
  void SetUp() override {
    // GoogleTest calls just the most derived SetUp, so the base one has to be called by hand, and
    // first: the file is written under the folder the base fixtures provide.
    ResultadosDoLaboratorio::SetUp();
    laudo_ = raiz_ / "laudo.pdf";
    teste::escrever_arquivo(laudo_, teste::pdf_com_texto({"LABORATÓRIO SÃO LUCAS - Análises Clínicas",
                                                          "Paciente: Conceição Araújo   Data da coleta: 05/03/2025",
                                                          "Sódio 140 mEq/L 135 a 145", "Leucócitos 6.500 /mm3 4.000 a 11.000",
                                                          "Responsável técnico: Dr. João Pereira CRM 12345"}));
  }

  LinhaLida ler(const std::string& resposta) {
    // The line under test goes first and the sodium second, an order the method relies on when it
    // takes element 0. The sodium has no reference and a plain value, so it should be kept without
    // a warning whatever happens to its neighbour.
    servidor_.roteiro({teste::resposta_do_chat(R"({"collected_at":"2025-03-05","results":[)" + resposta +
                                               R"(,{"name":"Sódio","value":"140","unit":"mEq/L"}]})")});
    const Resposta lida = chamar("ler_exame_de_sangue",
                                 escrever_compacto(Json::objeto().com("caminhos", Json::lista().acrescentar(laudo_.string()))));
    EXPECT_TRUE(lida.sucesso) << lida.json;
    LinhaLida r;
    // A failed reading has already been recorded; returning the empty result keeps the loop of the
    // test going with its next case.
    if (!lida.sucesso) return r;
    const Json leitura = *ler_json(lida.json);
    // Collected before the early returns below, so that a line left out still brings the reasons
    // the test needs to compare.
    for (const Json& a : leitura.membro("warnings")->elementos()) r.avisos.push_back(a.texto());
    const auto& resultados = leitura.membro("results")->elementos();
    // Two results mean the line was kept; a single one is the sodium alone. Any other number is
    // also treated as not kept, and the caller reports it.
    if (resultados.size() != 2) return r;
    r.resultado = resultados[0];
    // A result kept as text has nothing to rate. It is returned as it is, and the test fails on it
    // where it asks for a number.
    if (!r.resultado->membro("value")->e_numero()) return r;
    Json item = teste::item_para_conferir(*r.resultado);
    // The default-made Json is sent as the sex, so the rating is asked for with the sex unknown.
    // None of the lines in the table has a range per sex, so the rating rests on the line's
    // reference alone.
    const Resposta avaliada = chamar("conferir_referencias",
                                     escrever_compacto(Json::objeto().com("itens", Json::lista().acrescentar(std::move(item))).com("sexo", Json())));
    EXPECT_TRUE(avaliada.sucesso) << avaliada.json;
    // A null answer leaves posicao empty, which the test later reads as "null". The call to at(0)
    // throws on an empty array instead of reading past it, and that would surface as a failure.
    if (avaliada.sucesso)
      if (const Json v = *ler_json(avaliada.json); v.elementos().at(0).e_texto()) r.posicao = v.elementos()[0].texto();
    return r;
  }

  std::filesystem::path laudo_;
};

// What a line allows, read as the physician reads it off the report: a
// value stored only as the number she reads with its unit, never one a
// thousand times off, never the digits before a letter, never with its
// sign lost; where the line allows two readings or none that the analyte
// can have, the result is left out with a warning that quotes it.
TEST_F(LinhaDoLaboratorio, SoOValorQueOMedicoLe) {
  // The field unidade has two meanings, chosen by valor: the unit stored for a result that is
  // kept, and the beginning of the expected warning for one that is left out. A row changed from
  // one kind to the other needs both fields changed.
  struct Forma {
    const char* porque;
    const char* resposta;  // the model's object for the result
    double valor;          // kFora: left out
    const char* unidade;   // as stored; for kFora, the warning, exactly
    const char* posicao = nullptr;  // the rating with the sex unknown; nullptr: none
  };
  // The warnings share this ending, so a row can stop quoting after the part that is its own. Rows
  // that quote the whole warning pass as well, since they end the same way.
  const char* const kNaoAproveitado = "o resultado não foi aproveitado";
  const Forma formas[] = {
      // Counts with an English thousands comma: the decimal reading is no
      // count, the grouping one is what the reference beside it shows.
      {"a white count with an English thousands comma",
       R"j({"name":"Leucócitos","value":"6,500","unit":"/mm³","reference":"4,000 - 11,000"})j", 6500, "/mm³",
       "within"},
      {"platelets with an English thousands comma",
       R"j({"name":"Plaquetas","value":"250,000","unit":"/mm³","reference":"150,000 - 450,000"})j", 250000, "/mm³",
       "within"},
      {"a white count per µL with an English comma",
       R"j({"name":"Leucócitos totais","value":"10,200","unit":"/µL","reference":"4,000 a 11,000"})j", 10200, "/mm³",
       "within"},
      {"neutrophils with an English comma and no reference",
       R"j({"name":"Neutrófilos","value":"4,250","unit":"/mm³"})j", 4250, "/mm³"},
      {"millions of platelets grouped by two commas",
       R"j({"name":"Plaquetas","value":"1,200,000","unit":"/mm³","reference":"150.000 a 450.000"})j", 1200000, "/mm³",
       "above"},
      {"red cells per mm³ grouped by commas",
       R"j({"name":"Hemácias","value":"4,380,000","unit":"/mm³","reference":"4.000.000 a 5.200.000"})j", 4380000, "/mm³",
       "within"},
      // A comma the laboratory uses as its decimal mark groups nothing, and
      // a count of 6,5 per mm³ is no count at all.
      {"an English comma beside a reference whose comma is decimal",
       R"j({"name":"Leucócitos","value":"6,500","unit":"/mm³","reference":"4,0 a 11,0"})j", kFora,
       "Leucócitos: \"6,500 /mm³\" não é um valor possível deste exame"},
      {"a count printed in thousands beside /mm³",
       R"j({"name":"Leucócitos","value":"6,5","unit":"/mm³","reference":"4,0 a 11,0"})j", kFora,
       "Leucócitos: \"6,5 /mm³\" não é um valor possível deste exame"},
      {"platelets printed in thousands beside /mm³",
       R"j({"name":"Plaquetas","value":"250","unit":"/mm³","reference":"150 a 450"})j", kFora,
       "Plaquetas: \"250 /mm³\" não é um valor possível deste exame"},
      {"red cells printed in millions beside /mm³",
       R"j({"name":"Hemácias","value":"4,5","unit":"/mm³","reference":"4,0 a 5,4"})j", kFora,
       "Hemácias: \"4,5 /mm³\" não é um valor possível deste exame"},
      {"lymphocytes in thousands beside /µL",
       R"j({"name":"Linfócitos","value":"2,1","unit":"/µL","reference":"1,0 a 4,8"})j", kFora,
       "Linfócitos: \"2,1 /µL\" não é um valor possível deste exame"},
      {"eosinophils in thousands as a model number",
       R"j({"name":"Eosinófilos","value":0.3,"unit":"/mm³","reference":"0,0 a 0,5"})j", kFora,
       "Eosinófilos: \"0,3 /mm³\" não é um valor possível deste exame"},
      {"a whole neutrophil count of the size of a reference in thousands",
       R"j({"name":"Segmentados","value":"6","unit":"/mm³","reference":"2 a 7"})j", kFora,
       "Segmentados: o laudo traz \"6 /mm³\" ao lado da referência \"2 a 7\", que não é de /mm³ — confira a unidade no "
       "laudo; o resultado não foi aproveitado"},
      {"a white count as a model number, in thousands beside /mm³",
       R"j({"name":"Leucócitos","value":6.5,"unit":"/mm³","reference":"4.000 a 11.000"})j", kFora,
       "Leucócitos: \"6,5 /mm³\" não é um valor possível deste exame"},
      // "x 1000" written out is a power of ten.
      {"\"x 1000\" after the count",
       R"j({"name":"Leucócitos","value":"6,5 x 1000","unit":"/mm³","reference":"4.000 a 11.000"})j", 6500, "/mm³", "within"},
      {"\"x 1.000\" after platelets",
       R"j({"name":"Plaquetas","value":"250 x 1.000","unit":"/mm³","reference":"150.000 a 450.000"})j", 250000, "/mm³",
       "within"},
      {"\"x1000\" with a reference in thousands per µL",
       R"j({"name":"Leucócitos","value":"7,1x1000","unit":"/µL","reference":"4,0 a 11,0 x10³/µL"})j", 7100, "/mm³",
       "within"},
      // The count per mm³ it is, beside a reference printed in thousands.
      {"a white count per mm³ beside a reference in thousands",
       R"j({"name":"Leucócitos","value":"6.500","unit":"/mm³","reference":"4,0 a 11,0"})j", 6500, "/mm³", "within"},
      {"a no-break space for the thousands mark",
       R"j({"name":"Leucócitos","value":"6\u00A0500","unit":"/mm³","reference":"4.000 a 11.000"})j", 6500, "/mm³",
       "within"},
      {"neutrophils per mm³ beside a reference per mm³",
       R"j({"name":"Segmentados","value":"3.400","unit":"/mm³","reference":"1.600 a 7.000"})j", 3400, "/mm³", "within"},
      {"an aplastic white count, as printed",
       R"j({"name":"Leucócitos","value":"350","unit":"/mm³","reference":"4.000 a 11.000"})j", 350, "/mm³", "below"},
      {"no eosinophil at all", R"j({"name":"Eosinófilos","value":"0","unit":"/mm³","reference":"50 a 500"})j", 0, "/mm³",
       "below"},
      {"a urine count is no blood count",
       R"j({"name":"Leucócitos (urina)","value":"12","unit":"/µL","reference":"até 25"})j", 12, "/mm³", "within"},
      // The unit written in the value and the one beside it must agree.
      {"thousands written in the value, per mm³ beside it",
       R"j({"name":"Leucócitos","value":"6,5 mil","unit":"/mm³","reference":"4.000 a 11.000"})j", kFora,
       "Leucócitos: o laudo traz \"6,5 mil\" com a unidade \"/mm³\" — confira no laudo; o resultado não foi aproveitado"},
      {"per mm³ written in the value, thousands beside it",
       R"j({"name":"Leucócitos","value":"6.500 /mm3","unit":"mil/mm³","reference":"4,0 a 11,0"})j", kFora,
       "Leucócitos: o laudo traz \"6.500 /mm3\" com a unidade \"mil/mm³\" — confira no laudo; o resultado não foi "
       "aproveitado"},
      {"a percentage written in the value, per mm³ beside it",
       R"j({"name":"Neutrófilos","value":"58 %","unit":"/mm³","reference":"40 a 70"})j", kFora,
       "Neutrófilos: o laudo traz \"58 %\" com a unidade \"/mm³\" — confira no laudo; o resultado não foi aproveitado"},
      {"a glucose in mmol/L written in the value, mg/dL beside it",
       R"j({"name":"Glicose","value":"5,4 mmol/L","unit":"mg/dL","reference":"70 a 99"})j", kFora,
       "Glicose: o laudo traz \"5,4 mmol/L\" com a unidade \"mg/dL\" — confira no laudo; o resultado não foi aproveitado"},
      {"a power of ten in the value that the unit beside it holds in another form",
       R"j({"name":"Linfócitos","value":"2,2 x 10³/µL","unit":"10^9/L","reference":"1,0 a 4,8"})j", 2200, "/mm³",
       "within"},
      {"millions written in the value, per µL beside it",
       R"j({"name":"Hemácias","value":"4,5 milhões","unit":"/µL","reference":"4,0 a 5,4"})j", kFora,
       "Hemácias: o laudo traz \"4,5 milhões\" com a unidade \"/µL\" — confira no laudo; o resultado não foi "
       "aproveitado"},
      {"the same unit in the value, as the reference writes it",
       R"j({"name":"Plaquetas","value":"300 mil","unit":"mil/mm³","reference":"150 – 450 mil/mm³"})j", 300000, "/mm³",
       "within"},
      // A value in another unit than labelled, which its own reference shows.
      {"a glucose in mmol/L labelled mg/dL",
       R"j({"name":"Glicose","value":"5,4","unit":"mg/dL","reference":"3,9 a 5,5"})j", kFora,
       "Glicose: \"5,4 mg/dL\" não é um valor possível deste exame"},
      {"a high glucose in mmol/L labelled mg/dL",
       R"j({"name":"Glicemia de jejum","value":"22,4","unit":"mg/dL","reference":"3,9 a 5,5"})j", kFora,
       "Glicemia de jejum: o laudo traz \"22,4 mg/dL\" ao lado da referência \"3,9 a 5,5\", que não é de mg/dL — "
       "confira a unidade no laudo; o resultado não foi aproveitado"},
      {"a cholesterol in mmol/L labelled mg/dL",
       R"j({"name":"Colesterol total","value":"5,2","unit":"mg/dL","reference":"< 5,2"})j", kFora,
       "Colesterol total: \"5,2 mg/dL\" não é um valor possível deste exame"},
      {"a creatinine in µmol/L labelled mg/dL",
       R"j({"name":"Creatinina","value":"88","unit":"mg/dL","reference":"62 a 115"})j", kFora,
       "Creatinina: \"88 mg/dL\" não é um valor possível deste exame"},
      {"a calcium in mmol/L labelled mg/dL",
       R"j({"name":"Cálcio","value":"2,35","unit":"mg/dL","reference":"2,15 a 2,55"})j", kFora,
       "Cálcio: \"2,35 mg/dL\" não é um valor possível deste exame"},
      {"a triglyceride in mmol/L labelled mg/dL",
       R"j({"name":"Triglicérides","value":"12","unit":"mg/dL","reference":"< 1,7"})j", kFora,
       "Triglicérides: o laudo traz \"12 mg/dL\" ao lado da referência \"< 1,7\", que não é de mg/dL — confira a "
       "unidade no laudo; o resultado não foi aproveitado"},
      {"a glucose in mg/dL labelled mmol/L",
       R"j({"name":"Glicose","value":"90","unit":"mmol/L","reference":"70 a 99"})j", kFora,
       "Glicose: o laudo traz \"90 mmol/L\" ao lado da referência \"70 a 99\", que não é de mmol/L — confira a unidade "
       "no laudo; o resultado não foi aproveitado"},
      {"a calcium in mg/dL beside a reference in mmol/L is the mg/dL it says",
       R"j({"name":"Cálcio","value":"9,4","unit":"mg/dL","reference":"2,15 a 2,55 mmol/L"})j", 9.4, "mg/dL", "within"},
      {"a glucose in mmol/L beside its reference in mmol/L",
       R"j({"name":"Glicose","value":"5,4","unit":"mmol/L","reference":"3,9 a 5,5"})j", 5.4 * 18.016, "mg/dL",
       "within"},
      // A letter among the digits: no number, never the digits before it.
      {"a capital O for a zero in a haemoglobin",
       R"j({"name":"Hemoglobina","value":"1O,5","unit":"g/dL","reference":"12,0 a 16,0"})j", kFora,
       "Hemoglobina: \"1O,5 g/dL\" tem letra entre os algarismos"},
      {"a ferritin ending in O", R"j({"name":"Ferritina","value":"2O","unit":"ng/mL","reference":"15 a 150"})j", kFora,
       "Ferritina: \"2O ng/mL\" tem letra entre os algarismos"},
      {"a glucose ending in O", R"j({"name":"Glicose","value":"9O","unit":"mg/dL","reference":"70 a 99"})j", kFora,
       "Glicose: \"9O mg/dL\" tem letra entre os algarismos"},
      {"a vitamin D with O for a zero",
       R"j({"name":"Vitamina D","value":"3O,5","unit":"ng/mL","reference":"30 a 100"})j", kFora,
       "Vitamina D: \"3O,5 ng/mL\" tem letra entre os algarismos"},
      {"a TSH ending in O", R"j({"name":"TSH","value":"2,5O","unit":"µUI/mL","reference":"0,4 a 4,0"})j", kFora,
       "TSH: \"2,5O µUI/mL\" tem letra entre os algarismos"},
      {"a hexadecimal-looking base excess",
       R"j({"name":"Excesso de base","value":"0x1A","unit":"mEq/L","reference":"-2,0 a +2,0"})j", kFora,
       "Excesso de base: \"0x1A mEq/L\" tem letra entre os algarismos"},
      {"an l for a one at the start", R"j({"name":"Hemoglobina","value":"l3,5","unit":"g/dL"})j", kFora,
       "Hemoglobina: \"l3,5 g/dL\" tem letra entre os algarismos"},
      {"an I for a one", R"j({"name":"Glicose","value":"I00","unit":"mg/dL"})j", kFora,
       "Glicose: \"I00 mg/dL\" tem letra entre os algarismos"},
      {"an S for a five in a sodium", R"j({"name":"Sódio","value":"1S2","unit":"mEq/L"})j", kFora,
       "Sódio: \"1S2 mEq/L\" tem letra entre os algarismos"},
      {"an S after the decimal comma", R"j({"name":"Potássio","value":"4,S","unit":"mEq/L"})j", kFora,
       "Potássio: \"4,S mEq/L\" tem letra entre os algarismos"},
      {"an l after a comma in a creatinine", R"j({"name":"Creatinina","value":"1,l","unit":"mg/dL"})j", kFora,
       "Creatinina: \"1,l mg/dL\" tem letra entre os algarismos"},
      {"a B for an eight", R"j({"name":"TGO","value":"3B","unit":"U/L"})j", kFora,
       "TGO: \"3B U/L\" tem letra entre os algarismos"},
      {"O for zeros in a platelet count",
       R"j({"name":"Plaquetas","value":"25O.OOO","unit":"/mm³","reference":"150.000 a 450.000"})j", kFora,
       "Plaquetas: \"25O.OOO /mm³\" tem letra entre os algarismos"},
      {"a Cyrillic O for a zero", R"j({"name":"Hemoglobina","value":"1\u041E,5","unit":"g/dL"})j", kFora,
       "Hemoglobina: \"1\u041E,5 g/dL\" tem letra entre os algarismos"},
      {"a letter apart from the digits by a blank",
       R"j({"name":"Hemoglobina","value":"1 O,5","unit":"g/dL"})j", kFora,
       "Hemoglobina: \"1 O,5 g/dL\" tem letra entre os algarismos"},
      {"a bound with O for a zero", R"j({"name":"PCR","value":"< O,5","unit":"mg/L"})j", kFora,
       "PCR: \"< O,5 mg/L\" tem letra entre os algarismos"},
      // What must keep reading.
      {"a unit stuck to the digits", R"j({"name":"Hemoglobina","value":"14,2g/dL","reference":"12,0 a 16,0"})j", 14.2,
       "g/dL", "within"},
      {"a count unit stuck to the digits", R"j({"name":"Leucócitos","value":"6.500/mm3","reference":"4.000 a 11.000"})j",
       6500, "/mm³", "within"},
      {"the eGFR's 1,73 m²", R"j({"name":"TFG","value":"85 mL/min/1,73m2","reference":"> 60"})j", 85, "mL/min", "within"},
      {"a power of ten with its superscript",
       R"j({"name":"Leucócitos","value":"7,2 x 10³/µL","unit":"x10³/µL","reference":"4,0 a 11,0 x 10³/µL"})j", 7200,
       "/mm³", "within"},
      {"a power of ten with ^", R"j({"name":"Leucócitos","value":"2 x 10^3","unit":"/µL","reference":"4.000 a 11.000"})j",
       2000, "/mm³", "below"},
      {"an exponent no laboratory prints", R"j({"name":"Ferritina","value":"1e308","unit":"ng/mL"})j", kFora,
       "Ferritina: \"1e308 ng/mL\" não é um valor possível deste exame"},
      {"a titre", R"j({"name":"FAN","value":"1/160","reference":"Não reagente (< 1/80)"})j", 160, "título", "above"},
      {"a footnote after the unit", R"j({"name":"Vitamina B12","value":"450 pg/mL (1)","unit":"pg/mL","reference":"211 a 911"})j",
       450, "pg/mL", "within"},
      {"a ferritin printed with three decimals stays a question",
       R"j({"name":"Ferritina","value":"1,200","unit":"ng/mL","reference":"15 a 150"})j", kFora,
       "Ferritina: o laudo traz \"1,200\", que tanto pode ser 1,2 quanto 1200"},
      {"a TSH with three decimals is the TSH it reads", R"j({"name":"TSH","value":"2,350","unit":"µUI/mL","reference":"0,465 a 4,680"})j",
       2.35, "µUI/mL", "within"},
      {"an ALT of 1,2 U/L no one has is a thousand and two hundred",
       R"j({"name":"TGP","value":"1,200","unit":"U/L","reference":"até 41"})j", 1200, "U/L", "above"},
      // The sign before the digits, wherever the blank falls.
      {"a minus sign and a blank", R"j({"name":"Excesso de base","value":"− 1,8","unit":"mmol/L","reference":"−2,0 a +2,0"})j",
       -1.8, "mmol/L", "within"},
      {"a hyphen and a blank", R"j({"name":"Excesso de base","value":"- 1,8","unit":"mmol/L","reference":"−2,0 a +2,0"})j",
       -1.8, "mmol/L", "within"},
      {"an en dash and a blank", R"j({"name":"Excesso de base","value":"– 1,8","unit":"mmol/L","reference":"−2,0 a +2,0"})j",
       -1.8, "mmol/L", "within"},
      {"a plus and a blank", R"j({"name":"Excesso de base","value":"+ 1,8","unit":"mmol/L","reference":"−2,0 a +2,0"})j",
       1.8, "mmol/L", "within"},
      {"a minus sign and two blanks",
       R"j({"name":"Excesso de base","value":"−  2,6","unit":"mmol/L","reference":"−2,0 a +2,0"})j", -2.6, "mmol/L",
       "below"},
      {"a minus sign and a no-break space",
       R"j({"name":"Excesso de base","value":"−\u00A03,1","unit":"mmol/L","reference":"−2,0 a +2,0"})j", -3.1, "mmol/L",
       "below"},
      {"a minus sign stuck to the digits", R"j({"name":"Excesso de base","value":"−1,8","unit":"mmol/L","reference":"−2,0 a +2,0"})j",
       -1.8, "mmol/L", "within"},
  };
  // Each row is a full reading with its own script, so a failure in one leaves the others
  // untouched. The messages start with porque, the one thing that tells the rows apart in the
  // output.
  for (const Forma& f : formas) {
    const LinhaLida l = ler(f.resposta);
    if (std::isnan(f.valor)) {
      // Reading the optional in the message is sound: GoogleTest evaluates the streamed part only
      // when the expectation fails, and it fails here exactly when a result is present.
      EXPECT_FALSE(l.resultado) << f.porque << ": " << escrever_compacto(*l.resultado);
      const std::string aviso = f.unidade;
      // Both ends are compared in the same warning. The beginning names the analyte and quotes the
      // line as printed, and the ending says the result was not used; a warning that merely
      // questions a kept result would not pass.
      EXPECT_TRUE(std::ranges::any_of(l.avisos, [&](const std::string& a) { return a.starts_with(aviso) && a.ends_with(kNaoAproveitado); }))
          << f.porque << "\n" << aviso << "\n" << ::testing::PrintToString(l.avisos);
      continue;
    }
    // Reported with ADD_FAILURE and continue, not with a fatal check, so that the rest of the
    // table is still read and one run shows every row that changed.
    if (!l.resultado) {
      ADD_FAILURE() << f.porque << ": deixado de fora, " << ::testing::PrintToString(l.avisos);
      continue;
    }
    // This one is fatal and ends the table: it stops before numero() is asked of a result that
    // came back as text.
    ASSERT_TRUE(l.resultado->membro("value")->e_numero()) << f.porque << ": " << escrever_compacto(*l.resultado);
    // The tolerance is relative, a billionth of the value, so it suits a count of 4380000 and a
    // potassium alike. For the row with 0 eosinophils it is zero, which demands the exact 0.
    EXPECT_NEAR(l.resultado->membro("value")->numero().valor, f.valor, 1e-9 * std::fabs(f.valor)) << f.porque;
    EXPECT_EQ(l.resultado->membro("unit")->texto(), f.unidade) << f.porque;
    // An absent rating is written as "null" on both sides, so a rating given where none is
    // expected fails as plainly as the opposite case.
    EXPECT_EQ(l.posicao.value_or("null"), f.posicao ? f.posicao : "null") << f.porque;
  }
}

// A white count a thousand times off that an older reading stored (6,5 per
// mm³) beside the right ones before and after it: the report sets it beside
// no other value and draws no change from it; the comparison of the two
// visits gives none; the platelets of the same days compare as they are.
TEST_F(ResultadosDoLaboratorio, ContagemMilVezesMenorNaoEComparada) {
  // Three visits are stored directly, since the reading would leave out a count of 6,5 per mm³.
  // The platelets go along as a control: their three values are all plausible, so they show that
  // the report still compares neighbouring visits.
  guardar_exame("2024-11-05T08:00:00",
          R"j([["","Leucócitos",6400,"/mm³","4.000 a 11.000"],["","Plaquetas",240000,"/mm³","150.000 a 450.000"]])j");
  guardar_exame("2025-01-05T08:00:00",
          R"j([["","Leucócitos",6.5,"/mm³","4,0 a 11,0"],["","Plaquetas",250000,"/mm³","150.000 a 450.000"]])j");
  guardar_exame("2025-03-05T08:00:00",
          R"j([["","Leucócitos",7100,"/mm³","4.000 a 11.000"],["","Plaquetas",265000,"/mm³","150.000 a 450.000"]])j");

  // Beside the last visit's 7100, the one before the impossible value.
  const std::vector<std::string> linhas = linhas_do_laudo("laudo_contagem_mil_vezes_menor");
  // Several checks below look for figures that must be absent, and those would pass on an empty
  // report.
  ASSERT_FALSE(linhas.empty());
  const auto tem = [&](std::string_view t) { return std::ranges::find(linhas, t) != linhas.end(); };
  // The previous value is 6400, from two visits back, as the January count is passed over: 7100 -
  // 6400 = 700, and 700 / 6400 = 10.9 %.
  EXPECT_TRUE(tem("Leucócitos 7100 /mm³ 6400 /mm³ +700 /mm³ (+10,9 %)")) << ::testing::PrintToString(linhas);
  // The platelets use the visit just before: 265000 - 250000 = 15000. The match ends at the unit
  // because the percentage wraps to a line of its own in the extracted text.
  EXPECT_TRUE(tem("Plaquetas 265000 /mm³ 250000 /mm³ +15000 /mm³")) << ::testing::PrintToString(linhas);
  // Its chart draws the two counts that compare, on no negative axis; the
  // platelets' draws their three.
  const auto grafico = std::ranges::find(linhas, "Leucócitos (/mm³)");
  // Fatal, as the next check steps forward from the title's position.
  ASSERT_NE(grafico, linhas.end()) << ::testing::PrintToString(linhas);
  // The title is followed by the axis labels and the dates. The middle is (6400 + 7100) / 2 =
  // 6750, and the ends lie 1065 beyond the highest and lowest counts, 7100 + 1065 = 8165 and 6400
  // - 1065 = 5335; 1065 is 15 % of 7100. Had the 6,5 been drawn, the axis would reach down to it
  // and a third date would stand in the last line.
  EXPECT_EQ(std::vector<std::string>(grafico, grafico + 5),
            (std::vector<std::string>{"Leucócitos (/mm³)", "8165 /mm³", "6750 /mm³", "5335 /mm³", "05/11/24 05/03/25"}));
  for (const auto& l : linhas) {
    // The figures looked for are the traces the count of 6,5 could leave. A line starting with a
    // minus would be an axis label below zero, 7093,5 is 7100 - 6,5, and -99,9 is the percentage
    // from 6400 down to 6,5. The last check keeps the value itself out of this report.
    EXPECT_FALSE(l.starts_with("-")) << l;
    EXPECT_EQ(l.find("7093,5"), std::string::npos) << l;
    EXPECT_EQ(l.find("-99,9"), std::string::npos) << l;
    EXPECT_EQ(l.find("6,5 /mm³"), std::string::npos) << l;
  }

  // The two visits compared: the count with no change, the platelets with theirs.
  const auto comparar = [&](const char* de, const char* ate) {
    const Resposta r = chamar("comparar_consultas", std::string(R"({"nome":"Conceição Araújo","de":")") + de +
                                                        R"(","ate":")" + ate + R"("})");
    EXPECT_TRUE(r.sucesso) << r.json;
    // The changes are kept as serialised JSON under their label, so that no change at all, null,
    // is distinct from a change of 0.
    std::map<std::string, std::string> mudancas;
    const Json comparacao = *ler_json(r.json);
    for (const Json& l : comparacao.membro("rows")->elementos())
      mudancas[l.membro("label")->texto()] = escrever_compacto(*l.membro("change"));
    return mudancas;
  };
  // The two pairs put the impossible count once at the start and once at the end, since a guard on
  // one side alone would still give a change for the other.
  for (const auto& [de, ate] : {std::pair{"2025-01-05", "2025-03-05"}, std::pair{"2024-11-05", "2025-01-05"}}) {
    const auto mudancas = comparar(de, ate);
    // The row must exist and have no change. Looking it up with at() throws if the comparison
    // dropped the count altogether, which operator[] would hide behind an empty text.
    EXPECT_EQ(mudancas.at("Leucócitos"), "null") << de << " → " << ate;
    EXPECT_NE(mudancas.at("Plaquetas"), "null") << de << " → " << ate;
  }
  // Across the two plausible visits the count does compare: 7100 - 6400 = 700, serialised as
  // 700.0. This shows that the analyte was not excluded as a whole because of one value.
  EXPECT_EQ(comparar("2024-11-05", "2025-03-05").at("Leucócitos"), "700.0");
}

}  // namespace
}  // namespace quorlane
