#pragma once
// Test helper: the commands that reach one patient's folder, with arguments
// that get past their own checks, for the tests that walk all of them (a
// linked folder, a patients folder out of reach).

#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.hpp"

namespace quorlane::teste {

struct ComandoDoPaciente {
  const char* comando;
  std::string argumentos;
};

namespace detalhe {

// {"nome":NOME,REST}
inline std::string com_nome(std::string_view nome, std::string_view resto = {}) {
  std::string a = R"({"nome":)" + texto_json(nome);
  if (!resto.empty()) a += "," + std::string(resto);
  return a + "}";
}

}  // namespace detalhe

// Every command that writes into, moves out of or deletes through the
// folder of `nome`: the stores, the history edits (of her tape of
// 2025-03-05 09:00), the notes and transcripts, the documents saved into
// it, the folder commands, her removal, her export into `destino`, and the
// merge with `outra` (from her) and with `terceira` (into her).
inline std::vector<ComandoDoPaciente> comandos_que_gravam(std::string_view nome, std::string_view outra,
                                                          std::string_view terceira, std::string_view destino) {
  using detalhe::com_nome;
  const std::string confirmacao = texto_json(nome);
  return {
      {"guardar_exame", com_nome(nome, R"("exame":{"id":1,"slot":1,"measuredAt":"2025-03-06T08:00:00",)"
                                       R"("sex":"female","ageYears":40,"heightCm":165,"weightKg":70})")},
      {"guardar_sangue", com_nome(nome, R"("data":"2025-03-06T08:00:00","resultados":[)"
                                        R"({"key":"ferritina","label":"Ferritina","value":31,"unit":"ng/mL",)"
                                        R"("reference":null}])")},
      {"guardar_evorix", com_nome(nome, R"("respostas":[[0,1,2,3,4,5,6,7,8,9,10,0,1,2,3]],"data":"2025-03-06T09:00:00")")},
      {"guardar_sintomas", com_nome(nome, R"("sintomas":[6,2,null,0],"data":"2025-03-06T10:15:00")")},
      {"guardar_ultrassom", com_nome(nome, R"("medidas":{"pretibialRightMm":11},"data":"2025-03-06T09:10:00")")},
      {"guardar_ficha", com_nome(nome, R"("ficha":{},"data":"2025-03-06T09:20:00")")},
      {"guardar_fita", com_nome(nome, R"("medidas":{"waistCm":81},"sexo":"female","data":"2025-03-06T09:00:00")")},
      {"guardar_dexa", com_nome(nome, R"("input":{"fat":{"totalG":30000}},"data":"2025-03-06T12:00:00")")},
      {"guardar_volume_de_pernas",
       com_nome(nome, R"("direita":[[60,50,40,30],30],"esquerda":[[58,50,40,30],30],"data":"2025-03-06T09:30:00")")},
      {"anotar_registro", com_nome(nome, R"("id":"fita-20250305T090000","nota":"x")")},
      {"marcar_referencia", com_nome(nome, R"("data":"2025-03-05")")},
      {"definir_retorno", com_nome(nome, R"("meses":3)")},
      {"remover_registro", com_nome(nome, R"("id":"fita-20250305T090000")")},
      {"definir_conduta", com_nome(nome, R"("data":"2025-03-05","texto":"meia")")},
      {"definir_contato", com_nome(nome, R"("contato":{"phone":"11 3456-7890"})")},
      {"guardar_evolucao", com_nome(nome, R"("evolucao":{"visitDate":null,"subjective":"melhor","amends":null})")},
      {"guardar_transcricao", com_nome(nome, R"("inicio":"2025-03-05T10:30:00","texto":"Pessoa 1: de novo")")},
      {"guardar_estruturado", com_nome(nome, R"("inicio":"2025-03-05T10:30:00","texto":"QUEIXA")")},
      {"salvar_ficha_pdf", com_nome(nome, R"("ficha":{},"data":"2025-03-05")")},
      {"salvar_laudo_pdf", com_nome(nome, R"("data":"2025-03-05")")},
      {"salvar_orientacoes_pdf", com_nome(nome, R"("data":"2025-03-05")")},
      {"salvar_planilha_de_sangue", com_nome(nome)},
      {"abrir_pasta", com_nome(nome)},
      {"criar_pasta_do_paciente", com_nome(nome)},
      {"conferir_remocao", com_nome(nome)},
      {"remover_paciente", com_nome(nome, R"("confirmacao":)" + confirmacao)},
      {"exportar_paciente", com_nome(nome, R"("destino":)" + texto_json(destino))},
      {"juntar_pacientes", R"({"de":)" + texto_json(nome) + R"(,"para":)" + texto_json(outra) +
                               R"(,"confirmacao":)" + confirmacao + "}"},
      {"juntar_pacientes", R"({"de":)" + texto_json(terceira) + R"(,"para":)" + texto_json(nome) +
                               R"(,"confirmacao":)" + texto_json(terceira) + "}"},
  };
}

// A weighing of 2025-03-14, for the commands that take one.
inline std::string pesagem_de_teste() {
  return R"({"id":2,"slot":1,"measuredAt":"2025-03-14T08:00:00","sex":"female","ageYears":40,"heightCm":165,)"
         R"("weightKg":70})";
}

// Every command that reads her records, notes or photos and refuses what
// it cannot read (the weighing screen and tem_consulta_anterior, which go
// without what they cannot read, are the caller's to add).
inline std::vector<ComandoDoPaciente> comandos_que_leem(std::string_view nome) {
  using detalhe::com_nome;
  return {
      {"ler_historico", com_nome(nome)},
      {"hidratar_paciente", com_nome(nome)},
      {"ler_prontuario", com_nome(nome)},
      {"ultima_ficha", com_nome(nome)},
      {"evolucao", com_nome(nome)},
      {"evolucao_ate", com_nome(nome, R"("data":"2025-03-20")")},
      {"evolucao_em_texto", com_nome(nome, R"("id":"fita-20250310T090000")")},
      {"consultas", com_nome(nome)},
      {"comparar_consultas", com_nome(nome, R"("de":"2025-03-05","ate":"2025-03-10")")},
      {"resumo_da_evolucao", com_nome(nome, R"("de":"2025-03-05","ate":"2025-03-10")")},
      {"resumo_da_consulta", com_nome(nome, R"("data":"2025-03-05")")},
      {"buscar_no_historico", com_nome(nome, R"("termo":"Bia")")},
      {"ficha_de_acompanhamento", com_nome(nome)},
      {"ultimo_exame_de_sangue", com_nome(nome)},
      {"sangue_do_laudo", com_nome(nome, R"("data":"2025-03-20")")},
      {"sangue_vencido", com_nome(nome)},
      {"conferir_laudo", com_nome(nome, R"("data":"2025-03-05")")},
      {"nota_do_laudo", com_nome(nome, R"("data":"2025-03-05")")},
      {"o_que_falta", com_nome(nome)},
      {"conferir_pesagem", com_nome(nome, R"("exame":)" + pesagem_de_teste())},
      {"listar_fotos", com_nome(nome)},
      {"sessoes_de_fotos", com_nome(nome)},
  };
}

}  // namespace quorlane::teste
