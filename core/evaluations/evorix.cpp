/*
 * Turns the answers of a symptom questionnaire into a score, a history record and JSON, and
 * supplies the question texts for the page. Answers carry no key: score_evorix pairs the n-th
 * answer with the n-th row of the table, so moving a row would attach answers to the wrong
 * question. The record and the JSON reply both build on its result and treat an incomplete
 * questionnaire as having no total.
 */
#include "core/evaluations/evorix.hpp"

#include "core/common/json_readers.hpp"

namespace quorlane {

// The patient reads these; every item goes from 0 (best) to 10 (worst).
const std::array<EvorixQuestion, kPerguntasDoEvorix> EVORIX_QUESTIONS{{
    {"dor", "Quanta dor você sente nas áreas afetadas?",
     "0 = nenhuma dor; 10 = a pior dor que você pode imaginar"},
    {"sensibilidade", "Quanto as áreas afetadas doem ao toque ou quando são apertadas?",
     "0 = não doem; 10 = doem muito ao menor toque"},
    {"hematomas", "Com que facilidade e frequência aparecem manchas roxas (hematomas) na sua pele?",
     "0 = nunca aparecem; 10 = aparecem com muita facilidade, o tempo todo"},
    {"tensao", "Quanto você sente pressão ou tensão nas pernas?",
     "0 = nenhuma; 10 = pressão ou tensão muito forte"},
    {"calor", "Quanto você sente as pernas quentes ou ardendo?",
     "0 = nada; 10 = calor ou ardência muito forte"},
    {"frio", "Quanto você sente as pernas frias?", "0 = nada; 10 = muito frias"},
    {"caimbras", "Com que frequência você tem cãibras nos músculos das pernas?",
     "0 = nunca; 10 = todos os dias"},
    {"peso", "Quanto você sente as pernas pesadas?", "0 = nada; 10 = muito pesadas"},
    {"cansaco", "Quanto você sente as pernas cansadas?", "0 = nada; 10 = muito cansadas"},
    {"inchaco", "Quanto as suas pernas incham?", "0 = não incham; 10 = incham muito"},
    {"pele", "Quanta irritação você sente na pele das áreas afetadas?",
     "0 = nenhuma; 10 = irritação muito forte"},
    {"coceira", "Quanta coceira você sente nas áreas afetadas?",
     "0 = nenhuma; 10 = coceira muito forte"},
    {"caminhar", "Quanta dificuldade você tem para caminhar ou se movimentar?",
     "0 = nenhuma; 10 = quase não consigo caminhar"},
    {"qualidade_de_vida", "Quanto o quorlane atrapalha a sua qualidade de vida?",
     "0 = não atrapalha; 10 = atrapalha muito"},
    // Asked as satisfaction but scored like the others: the anchors say so.
    {"aparencia", "Quão satisfeita você está com a aparência das suas pernas?",
     "atenção: 0 = muito satisfeita; 10 = insatisfeita"},
}};

const std::string_view kInstrucoesDoEvorix =
    "Gradue seus sintomas de 0 (não) a 10 (muito). Se o critério for variável, selecione a "
    "intensidade máxima que você sente.";

const std::string_view kCitacaoDoEvorix =
    "Evorix — questionário de sintomas de quorlane (2020); adaptado de questionário de sintomas "
    "de 2011.";

namespace {

// A null inside the list stays as an empty position, which keeps the later answers lined up with
// their questions. The byte type still admits 11 to 255, so the scale is checked in score_evorix.
const std::array<Campo<Answers>, 1> kCamposDasRespostas{{
    {"scores", Presenca::padrao,
     &ler_membro<&Answers::scores, ler_lista<ler_opcional<ler_u8>>, Answers>},
}};

}  // namespace

Resultado<Answers> ler_answers(const Json& v) {
  return ler_estrutura<Answers>(v, "Answers", kCamposDasRespostas);
}

// Walks the question numbers, not the answers, so that every question ends up either in items or
// in missing and the two sizes add up to fifteen.
EvorixScore score_evorix(const Answers& respostas) {
  EvorixScore s;
  for (unsigned n = 1; n <= kPerguntasDoEvorix; ++n) {
    // The length test comes before the access because the list may be short: with three scores,
    // questions 4 to 15 read as unanswered.
    const std::optional<std::uint8_t> resposta =
        n <= respostas.scores.size() ? respostas.scores[n - 1] : std::nullopt;
    if (!resposta) {
      s.missing.push_back(n);
      continue;
    }
    // The score is unsigned, so only the upper end needs a test. An 11 leaves a message and also
    // counts as missing, which keeps it out of the total and the questionnaire incomplete.
    if (*resposta > 10) {
      s.errors.push_back("Pergunta " + std::to_string(n) + ": valor fora da escala.");
      s.missing.push_back(n);
      continue;
    }
    const auto& q = EVORIX_QUESTIONS[n - 1];
    s.total += *resposta;
    // The item holds views into the constant table, not copies, so it stays valid after this
    // function returns.
    s.items.push_back({q.key, q.question, *resposta});
  }
  s.answered = static_cast<unsigned>(s.items.size());
  s.complete = s.missing.empty();
  return s;
}

// Scores the answers itself, so the caller passes the raw answers and an incomplete questionnaire
// still gives a record, only without the metric.
Record evorix_record(const Answers& respostas, const DataHora& quando) {
  const EvorixScore s = score_evorix(respostas);
  Record r;
  r.id = id_do_registro("evorix", quando);
  r.kind = RecordKind::evorix;
  r.measuredAt = quando;
  r.source = std::string(kCitacaoDoEvorix);
  // A total of an incomplete questionnaire would not compare with the others.
  if (s.complete)
    r.metrics.push_back({"evorix_total", "Evorix (0 a 150)", static_cast<double>(s.total), ""});
  // Written for partial questionnaires too, so the valid answers are kept even when there is no
  // total.
  for (const auto& i : s.items)
    r.details.push_back({std::string(i.question), std::to_string(i.score)});
  return r;
}

Json para_json(const EvorixScore& s) {
  Json faltam = Json::lista();
  for (unsigned n : s.missing) faltam.acrescentar(n);
  Json itens = Json::lista();
  for (const auto& i : s.items) {
    Json o = Json::objeto();
    o.com("key", i.key).com("question", i.question).com("score", i.score);
    itens.acrescentar(std::move(o));
  }
  Json notas = Json::lista();
  for (const auto& e : s.errors) notas.acrescentar(e);
  Json o = Json::objeto();
  // Fourteen answers of 10 give a null total with answered 14, so a partial sum of 140 cannot be
  // taken for a final score.
  o.com("total", s.complete ? Json(s.total) : Json())
      .com("answered", s.answered)
      .com("missing", std::move(faltam))
      .com("items", std::move(itens))
      .com("notes", std::move(notas));
  return o;
}

Json perguntas_evorix_json() {
  Json perguntas = Json::lista();
  for (const auto& q : EVORIX_QUESTIONS) {
    // No question number is sent: the order of this list is what tells the page which position in
    // scores belongs to which question.
    Json o = Json::objeto();
    o.com("key", q.key).com("question", q.question).com("anchors", q.anchors);
    perguntas.acrescentar(std::move(o));
  }
  Json saida = Json::lista();
  saida.acrescentar(std::move(perguntas))
      .acrescentar(kInstrucoesDoEvorix)
      .acrescentar(kCitacaoDoEvorix);
  return saida;
}

}  // namespace quorlane
