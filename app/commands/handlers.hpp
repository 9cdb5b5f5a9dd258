#pragma once
// The command handlers, one function per command, named after it, in the
// order and sections of the command table (app/dispatch/command_table.cpp);
// each section lives in its own file here. A handler reads its arguments in
// the listed order, does its work and returns the reply or the Portuguese
// message.

#include "app/application.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "platform/shell/arguments.hpp"

namespace quorlane {

// --- Clinical evaluations (commands/evaluations.cpp) ---------------------------------
[[nodiscard]] Resultado<Json> avaliar_dexa(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> avaliar_exame(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> avaliar_ficha(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> avaliar_fita(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> avaliar_imc(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> avaliar_ultrassom(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> calcular_ferro(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> calcular_volume_pernas(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> tela_do_paciente(Aplicativo& app, const Argumentos& args);

// --- Speech capture and transcription (commands/speech.cpp) --------------------------
[[nodiscard]] Resultado<Json> baixar_modelos_da_transcricao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> contexto_da_transcricao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> ensinar_correcao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> estado_da_transcricao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> estender_gravacao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> guardar_transcricao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> iniciar_transcricao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> limpar_transcricao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> mesmo_paciente(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> nomear_pessoas(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> parar_transcricao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> preparar_transcricao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> tem_consulta_anterior(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> texto_da_transcricao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> vocabulario_de_fabrica(Aplicativo& app, const Argumentos& args);

// --- Language-model services (commands/llm.cpp) --------------------------------------
[[nodiscard]] Resultado<Json> conferir_modelo_estruturado(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> conversao_de_foto(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> editar_campo_estruturado(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> encerrar_estruturado(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> faixas_das_medidas(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> finalizar_estruturado(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> guardar_estruturado(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> ia_configurada(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> iniciar_estruturado(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> instrucoes_de_fabrica_do_prontuario(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> ler_exame_de_sangue(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> ler_laudo_de_dexa(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> ler_laudo_de_ultrassom(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> modelo_estruturado_de_fabrica(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> organizar_transcricao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> rascunho_do_texto(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> testar_ia(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> ver_estruturado(Aplicativo& app, const Argumentos& args);

// --- Measurement imports and blood tests (commands/imports.cpp) ----------------------
[[nodiscard]] Resultado<Json> abrir_cartao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> avaliar_evorix(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> avaliar_sintomas(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> cartao_inicial(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> conferir_pesagem(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> conferir_referencias(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> detectar_cartoes(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> faixa_de_referencia(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> glossario(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> guardar_evorix(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> guardar_sangue(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> guardar_sintomas(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> ler_reserva_de_ferro(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> linha_para_planilha(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> mudancas_de_sintomas(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> o_que_falta(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> perguntas_evorix(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> salvar_planilha_de_sangue(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> sangue_do_laudo(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> sangue_vencido(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> ultimo_exame_de_sangue(Aplicativo& app, const Argumentos& args);

// --- Clinical records and reports (commands/reports.cpp) -----------------------------
[[nodiscard]] Resultado<Json> achados_da_ficha(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> anotar_registro(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> conferir_laudo(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> definir_conduta(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> definir_retorno(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> evolucao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> evolucao_ate(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> evolucao_em_texto(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> exportar_paciente(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> guardar_dexa(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> guardar_evolucao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> guardar_exame(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> guardar_ficha(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> guardar_fita(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> guardar_rascunho_da_evolucao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> guardar_ultrassom(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> guardar_volume_de_pernas(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> ler_prontuario(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> ler_rascunho_da_evolucao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> marcar_referencia(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> modelos_de_conduta(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> nota_do_laudo(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> remover_registro(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> salvar_ficha_pdf(Aplicativo& app, const Argumentos& args);
// The printed consultation documents (commands/report_documents.cpp).
[[nodiscard]] Resultado<Json> salvar_laudo_pdf(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> salvar_orientacoes_pdf(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> ultima_ficha(Aplicativo& app, const Argumentos& args);

// --- Consultations, summaries and the follow-up sheet (commands/consultations.cpp) --
[[nodiscard]] Resultado<Json> buscar_no_historico(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> comparar_consultas(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> consultas(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> ficha_de_acompanhamento(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> resumo_da_consulta(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> resumo_da_evolucao(Aplicativo& app, const Argumentos& args);

// --- Patient management (commands/patients.cpp) --------------------------------------
[[nodiscard]] Resultado<Json> abrir_pasta(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> aceitar_termo(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> aviso_de_uso(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> conferir_remocao(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> criar_pasta_do_paciente(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> definir_contato(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> erro_do_banco(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> estado_da_nuvem(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> estado_do_banco(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> exportar_medidas(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> hidratar_paciente(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> juntar_pacientes(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> ler_historico(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> ler_preferencias(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> listar_fotos(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> listar_pacientes(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> paciente_de_hoje(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> pasta_do_paciente(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> quem_chamar(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> reconstruir_banco(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> remover_paciente(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> resumo_do_periodo(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> salvar_preferencias(Aplicativo& app, const Argumentos& args);
[[nodiscard]] Resultado<Json> sessoes_de_fotos(Aplicativo& app, const Argumentos& args);

}  // namespace quorlane
