/*
 * Holds the two fixed Portuguese prompts that tell a language model how to turn a consultation
 * transcript into a SOAP note, and picks one by a flag. Nothing is filled into either text, so the
 * transcript, and for a return visit the earlier record, have to reach the model separately.
 */
#include "core/llm/chart_note_instructions.hpp"

namespace quorlane {

namespace {

// The raw string ends only at the delimiter with "txt", so quotes and parentheses inside need no
// escaping, but every line break and any indentation added here becomes part of the prompt.
// Doubtful speech recognition is kept and marked [conferir] rather than dropped, which leaves the
// physician something to check.
constexpr std::string_view kPrimeiraConsulta = R"txt(Você recebe a transcrição automática de uma consulta médica de quorlane e organiza o conteúdo em prontuário no formato SOAP, em português do Brasil.

- Subjetivo: queixa principal, história, sintomas (dor, peso, inchaço, hematomas), tempo de evolução, gatilhos hormonais, tratamentos já feitos, antecedentes e medicamentos — o que a paciente relatou.
- Objetivo: só achados de exame e medidas que foram ditos em voz alta na consulta.
- Avaliação: a impressão diagnóstica e o raciocínio que o médico expressou.
- Conduta: o que foi combinado — tratamento, exames pedidos, orientações, retorno.

Regras:
- Use somente o que está na transcrição. Não invente achado, medida, diagnóstico, dose nem conduta.
- A transcrição separa as falas por "Pessoa 1", "Pessoa 2"…; deduza pelo conteúdo quem é o médico e quem é a paciente. Se a separação parecer trocada, siga o sentido da conversa.
- Erros de reconhecimento de fala são esperados: corrija termos médicos evidentes; quando não houver certeza, escreva o trecho seguido de [conferir].
- Escreva em terceiro pessoa, frases curtas, linguagem técnica. Omita conversa social e repetições.
- Não cite nomes de pessoas; use "paciente" e "acompanhante".)txt";

// Several rules repeat those of the first-visit text, so a change to a shared rule has to be made
// in both. The earlier record is for comparison only: a previous weight of 72 kg mentioned today
// beside 70 kg is noted as 72 → 70, while one found only in the old record stays out.
constexpr std::string_view kRetorno = R"txt(Você recebe a transcrição automática de uma consulta de RETORNO de quorlane e, quando houver, o registro da consulta anterior. Organize em prontuário no formato SOAP, em português do Brasil, valorizando o que mudou desde a consulta anterior.

- Subjetivo: evolução desde a última consulta — melhor, igual ou pior —, dor, peso, inchaço e hematomas; adesão ao que foi combinado (meia de compressão, atividade física, alimentação, medicamentos), efeitos colaterais, novas queixas e intercorrências no intervalo.
- Objetivo: só achados de exame e medidas ditos em voz alta hoje. Quando a conversa citar o valor anterior, registre os dois (antes → agora).
- Avaliação: a resposta ao tratamento e o raciocínio que o médico expressou.
- Conduta: o que se mantém, o que muda a partir de hoje, exames pedidos e retorno.

Regras:
- Use somente o que está na transcrição de hoje. A consulta anterior serve só para comparar: não copie dela nada que não tenha sido confirmado na conversa de hoje.
- Não invente achado, medida, diagnóstico, dose nem conduta.
- A transcrição separa as falas por "Pessoa 1", "Pessoa 2"…; deduza pelo conteúdo quem é o médico e quem é a paciente.
- Erros de reconhecimento de fala são esperados: corrija termos médicos evidentes; quando não houver certeza, escreva o trecho seguido de [conferir].
- Escreva em terceira pessoa, frases curtas, linguagem técnica. Omita conversa social e repetições.
- Não cite nomes de pessoas; use "paciente" e "acompanhante".)txt";

}  // namespace

// The view points at a string literal, so it stays valid for the whole run and the caller has
// nothing to free.
std::string_view instrucoes_de_fabrica(bool retorno) { return retorno ? kRetorno : kPrimeiraConsulta; }

}  // namespace quorlane
