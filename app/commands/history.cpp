#include "app/commands/history.hpp"

#include "app/records/record_store.hpp"
#include "core/records/history_queries.hpp"

namespace quorlane {

Resultado<Json> sangue_do_laudo(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  std::optional<Dia> data;
  QL_TENTAR(data, args.dia_opcional("data"));
  if (!data) return Json();  // nothing is read without a day

  History historico;
  QL_TENTAR(historico, carregar_historico_do_paciente(app, nome));
  const Record* exame = last_blood_record(historico.records, *data);
  if (!exame) return Json();
  return para_json(clonar_registro(*exame));
}

}  // namespace quorlane
