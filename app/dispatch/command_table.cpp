// The page-to-core protocol: every command name with its kind and handler.
// Grouped by the area that owns the command; sorted by name at compile time.

#include <algorithm>
#include <array>

#include "app/commands/handlers.hpp"
#include "app/dispatch/dispatcher.hpp"

namespace quorlane {

namespace {

constexpr auto S = TipoDeComando::sincrono;
constexpr auto E = TipoDeComando::embutido;
constexpr auto A = TipoDeComando::assincrono;

constexpr std::array<Comando, 120> kComandos{{
    // Clinical evaluations
    {"avaliar_dexa", S, &avaliar_dexa},
    {"avaliar_exame", S, &avaliar_exame},
    {"avaliar_ficha", E, &avaliar_ficha},
    {"avaliar_fita", S, &avaliar_fita},
    {"avaliar_imc", S, &avaliar_imc},
    {"avaliar_ultrassom", S, &avaliar_ultrassom},
    {"calcular_ferro", S, &calcular_ferro},
    {"calcular_volume_pernas", S, &calcular_volume_pernas},
    {"tela_do_paciente", S, &tela_do_paciente},

    // Speech capture and transcription
    {"baixar_modelos_da_transcricao", A, &baixar_modelos_da_transcricao},
    {"contexto_da_transcricao", S, &contexto_da_transcricao},
    {"ensinar_correcao", S, &ensinar_correcao},
    {"estado_da_transcricao", E, &estado_da_transcricao},
    {"estender_gravacao", S, &estender_gravacao},
    {"guardar_transcricao", S, &guardar_transcricao},
    {"iniciar_transcricao", A, &iniciar_transcricao},
    {"limpar_transcricao", S, &limpar_transcricao},
    {"mesmo_paciente", S, &mesmo_paciente},
    {"nomear_pessoas", S, &nomear_pessoas},
    {"parar_transcricao", A, &parar_transcricao},
    {"preparar_transcricao", S, &preparar_transcricao},
    {"tem_consulta_anterior", S, &tem_consulta_anterior},
    {"texto_da_transcricao", S, &texto_da_transcricao},
    {"vocabulario_de_fabrica", S, &vocabulario_de_fabrica},

    // Language-model services
    {"conferir_modelo_estruturado", E, &conferir_modelo_estruturado},
    {"conversao_de_foto", S, &conversao_de_foto},
    {"editar_campo_estruturado", S, &editar_campo_estruturado},
    {"encerrar_estruturado", S, &encerrar_estruturado},
    {"faixas_das_medidas", E, &faixas_das_medidas},
    {"finalizar_estruturado", A, &finalizar_estruturado},
    {"guardar_estruturado", S, &guardar_estruturado},
    {"ia_configurada", S, &ia_configurada},
    {"iniciar_estruturado", S, &iniciar_estruturado},
    {"instrucoes_de_fabrica_do_prontuario", E, &instrucoes_de_fabrica_do_prontuario},
    {"ler_exame_de_sangue", A, &ler_exame_de_sangue},
    {"ler_laudo_de_dexa", A, &ler_laudo_de_dexa},
    {"ler_laudo_de_ultrassom", A, &ler_laudo_de_ultrassom},
    {"modelo_estruturado_de_fabrica", S, &modelo_estruturado_de_fabrica},
    {"organizar_transcricao", A, &organizar_transcricao},
    {"rascunho_do_texto", S, &rascunho_do_texto},
    {"testar_ia", A, &testar_ia},
    {"ver_estruturado", S, &ver_estruturado},

    // Measurement imports and blood tests
    {"abrir_cartao", S, &abrir_cartao},
    {"avaliar_evorix", S, &avaliar_evorix},
    {"avaliar_sintomas", S, &avaliar_sintomas},
    {"cartao_inicial", S, &cartao_inicial},
    {"conferir_pesagem", S, &conferir_pesagem},
    {"conferir_referencias", S, &conferir_referencias},
    {"detectar_cartoes", E, &detectar_cartoes},
    {"faixa_de_referencia", S, &faixa_de_referencia},
    {"glossario", S, &glossario},
    {"guardar_evorix", S, &guardar_evorix},
    {"guardar_sangue", S, &guardar_sangue},
    {"guardar_sintomas", S, &guardar_sintomas},
    {"ler_reserva_de_ferro", S, &ler_reserva_de_ferro},
    {"linha_para_planilha", S, &linha_para_planilha},
    {"mudancas_de_sintomas", E, &mudancas_de_sintomas},
    {"o_que_falta", S, &o_que_falta},
    {"perguntas_evorix", S, &perguntas_evorix},
    {"salvar_planilha_de_sangue", E, &salvar_planilha_de_sangue},
    {"sangue_do_laudo", E, &sangue_do_laudo},
    {"sangue_vencido", S, &sangue_vencido},
    {"ultimo_exame_de_sangue", S, &ultimo_exame_de_sangue},

    // Clinical records and reports
    {"achados_da_ficha", S, &achados_da_ficha},
    {"anotar_registro", S, &anotar_registro},
    {"buscar_no_historico", S, &buscar_no_historico},
    {"comparar_consultas", S, &comparar_consultas},
    {"conferir_laudo", S, &conferir_laudo},
    {"consultas", S, &consultas},
    {"definir_conduta", S, &definir_conduta},
    {"definir_retorno", S, &definir_retorno},
    {"evolucao", E, &evolucao},
    {"evolucao_ate", S, &evolucao_ate},
    {"evolucao_em_texto", S, &evolucao_em_texto},
    {"exportar_paciente", S, &exportar_paciente},
    {"ficha_de_acompanhamento", S, &ficha_de_acompanhamento},
    {"guardar_dexa", S, &guardar_dexa},
    {"guardar_evolucao", S, &guardar_evolucao},
    {"guardar_exame", S, &guardar_exame},
    {"guardar_ficha", S, &guardar_ficha},
    {"guardar_fita", S, &guardar_fita},
    {"guardar_rascunho_da_evolucao", S, &guardar_rascunho_da_evolucao},
    {"guardar_ultrassom", S, &guardar_ultrassom},
    {"guardar_volume_de_pernas", E, &guardar_volume_de_pernas},
    {"ler_prontuario", S, &ler_prontuario},
    {"ler_rascunho_da_evolucao", S, &ler_rascunho_da_evolucao},
    {"marcar_referencia", S, &marcar_referencia},
    {"modelos_de_conduta", S, &modelos_de_conduta},
    {"nota_do_laudo", S, &nota_do_laudo},
    {"remover_registro", S, &remover_registro},
    {"resumo_da_consulta", S, &resumo_da_consulta},
    {"resumo_da_evolucao", S, &resumo_da_evolucao},
    {"salvar_ficha_pdf", S, &salvar_ficha_pdf},
    {"salvar_laudo_pdf", S, &salvar_laudo_pdf},
    {"salvar_orientacoes_pdf", S, &salvar_orientacoes_pdf},
    {"ultima_ficha", S, &ultima_ficha},

    // Patient management
    {"abrir_pasta", S, &abrir_pasta},
    {"aceitar_termo", S, &aceitar_termo},
    {"aviso_de_uso", S, &aviso_de_uso},
    {"conferir_remocao", S, &conferir_remocao},
    {"criar_pasta_do_paciente", E, &criar_pasta_do_paciente},
    {"definir_contato", S, &definir_contato},
    {"erro_do_banco", S, &erro_do_banco},
    {"estado_da_nuvem", S, &estado_da_nuvem},
    {"estado_do_banco", S, &estado_do_banco},
    {"exportar_medidas", S, &exportar_medidas},
    {"hidratar_paciente", S, &hidratar_paciente},
    {"juntar_pacientes", S, &juntar_pacientes},
    {"ler_historico", S, &ler_historico},
    {"ler_preferencias", S, &ler_preferencias},
    {"listar_fotos", S, &listar_fotos},
    {"listar_pacientes", S, &listar_pacientes},
    {"paciente_de_hoje", S, &paciente_de_hoje},
    {"pasta_do_paciente", S, &pasta_do_paciente},
    {"quem_chamar", S, &quem_chamar},
    {"reconstruir_banco", S, &reconstruir_banco},
    {"remover_paciente", S, &remover_paciente},
    {"resumo_do_periodo", S, &resumo_do_periodo},
    {"salvar_preferencias", S, &salvar_preferencias},
    {"sessoes_de_fotos", S, &sessoes_de_fotos},
}};

constexpr std::array<Comando, 120> ordenada() {
  auto t = kComandos;
  std::sort(t.begin(), t.end(), [](const Comando& a, const Comando& b) { return a.nome < b.nome; });
  return t;
}

constexpr std::array<Comando, 120> kOrdenada = ordenada();

constexpr bool sem_repeticao() {
  for (std::size_t k = 1; k < kOrdenada.size(); ++k)
    if (kOrdenada[k - 1].nome == kOrdenada[k].nome) return false;
  return true;
}
static_assert(sem_repeticao(), "a command name appears twice");

}  // namespace

std::span<const Comando> tabela_de_comandos() { return kOrdenada; }

}  // namespace quorlane
