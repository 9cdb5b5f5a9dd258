import { useEffect, useRef, useState } from "react";
import { ATRIBUTO_DO_GUARDADO } from "../../contexts/ProvedorDeGravacao";
import { useConfirmarPaciente } from "../../kit/accepted_patient";
import { invocar } from "../../bridge/bridge";
import type { Prefs, ReportHeader, Sexo, Template } from "../../bridge/types";
import { SEM_NOME_DO_PACIENTE } from "../../kit/constants";
import { DURACAO_DO_AVISO_MS, useAcao, useComando } from "../../kit/command_hooks";
import { useRascunho } from "../../kit/drafts";
import { useEstadoDaChave } from "../../kit/keyed_state";
import { chaveDoPaciente } from "../../kit/patient_search";
import { formatarDia, hojeLocal } from "../../kit/dates";
import { mostrarNaPasta } from "../../kit/opener";
import { Aviso } from "../../widgets/Aviso";
import { CampoDoRetorno } from "../../widgets/CampoDoRetorno";
import { Painel } from "../../widgets/Painel";
import "./laudo.css";
import { LaudoDaConsulta } from "./LaudoDaConsulta";
import { acrescentarModelo, consultaMostrada, prazoDaFolha, retornoDaFolha, retornoNaoLido, retornoQueDiscorda } from "./report";
import { usePergunta, type Pergunta } from "../../widgets/DialogoDePergunta";
import type {
  Comparacao,
  Consulta,
  ItemDaConferencia,
  RegistroDaConsulta,
  SangueDoLaudo,
  SerieDaEvolucao,
} from "./types";
import { copiarTexto } from "../../kit/clipboard";
import { mensagemNaSecao } from "../../kit/patients_folder_reach";

// `sexo`: the accepted patient's (null while unknown); the blood results, the
// summary and the PDF are rated by it.
export type PropsDaSecaoDeLaudo = { nome: string; cabecalho: ReportHeader; sexo: Sexo | null };

export const SEM_CONSULTA =
  "O laudo da consulta reúne o que foi guardado no histórico naquele dia. Guarde ao menos um exame para montá-lo.";

// The plan text being written for one consultation day and the stored plan
// it started from.
interface TextoDaConduta {
  texto: string;
  lido: string;
}

// The plans being written, by consultation day: looking at another day and
// coming back finds the text as it was left.
type CondutasPorDia = Readonly<Record<string, TextoDaConduta>>;

const textoDoRetornoNaFolha = (linha: string | null) =>
  linha === null ? "A folha da paciente sai sem data de retorno." : `Na folha da paciente: “${linha}”`;

// The question before an earlier visit's stored plan is replaced (or
// removed, the text typed being blank): both plans shown. `deHojePrimeiro`:
// the visit's tab was only the one the section opened on, so storing the
// text as today's plan is the first answer; `deHoje`: that answer is
// offered at all (today has no plan of its own).
export function perguntaDeOutraConduta(
  dia: string,
  hoje: string,
  guardada: string,
  digitada: string,
  deHojePrimeiro: boolean,
  deHoje: boolean,
): Pergunta {
  const data = formatarDia(dia);
  const substituir = digitada.trim() === "" ? `Apagar a de ${data}` : `Substituir a de ${data}`;
  const comoDeHoje = `Guardar como a conduta de hoje (${formatarDia(hoje)})`;
  return {
    titulo:
      digitada.trim() === ""
        ? `Apagar a conduta da consulta de ${data}?`
        : deHojePrimeiro
          ? "Guardar como a conduta de hoje?"
          : `Substituir a conduta da consulta de ${data}?`,
    texto: (
      <>
        <span className="linha-da-pergunta">
          Guardada na consulta de {data}: <strong>“{guardada}”</strong>
        </span>
        <span className="linha-da-pergunta">
          {digitada.trim() === "" ? "Digitada agora: nada." : <>Digitada agora: <strong>“{digitada.trim()}”</strong></>}
        </span>
      </>
    ),
    nota: deHoje
      ? `A conduta de ${data} é a que sai no laudo e na folha daquele dia. Guardada como a de hoje, ela fica como está.`
      : `A conduta de ${data} é a que sai no laudo e na folha daquele dia.`,
    confirmar: deHojePrimeiro ? comoDeHoje : substituir,
    alternativa: deHojePrimeiro ? substituir : deHoje ? comoDeHoje : undefined,
  };
}

const nadaDigitado = (c: CondutasPorDia) => Object.values(c).every((d) => d.texto.trim() === d.lido.trim());

// The report of one consultation day: the plan, what is still missing, the
// report on screen and its documents. Everything shown is the typed
// patient's: a new name starts from nothing, and a store anywhere reads the
// consultation again.
export function SecaoDeLaudo({ nome, cabecalho, sexo }: PropsDaSecaoDeLaudo) {
  const [escolhido, setEscolhido] = useState<string | null>(null);
  const [copiado, setCopiado] = useState(false);
  // The plans being written stay for the patient while other sections are
  // used and other days are looked at; each counts as typed while it differs
  // from that day's stored plan.
  const [condutas, setCondutas] = useRascunho<CondutasPorDia>("laudo.conduta", {}, nadaDigitado);
  const acaoDaConduta = useAcao();
  const acaoDoRetorno = useAcao();
  const confirmarPaciente = useConfirmarPaciente(nome);

  const emBranco = nome.trim() === "";
  const paciente = chaveDoPaciente(nome);
  const consultas = useComando<Consulta[]>("consultas", { nome }, { pular: emBranco });
  const lista = consultas.dados ?? [];
  // A failed summary or PDF shows under its patient until the list is read again.
  const [erroDaAcao, setErroDaAcao] = useEstadoDaChave<string | null>(paciente, null);
  useEffect(() => setErroDaAcao(null), [consultas.dados, setErroDaAcao]);
  const erro = erroDaAcao ?? consultas.erro;
  const [ultimoPdf, setUltimoPdf] = useEstadoDaChave<string | null>(paciente, null);

  const relogio = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(relogio.current), []);

  const mostrada = consultaMostrada(lista, escolhido);
  const dia = mostrada?.date ?? null;
  // A return the stored plan names counts where none is set for her; when
  // one is set and differs, or the plan's cannot be read, the page says so,
  // and asks before the handout.
  const daConduta = mostrada?.planReturn ?? null;
  const lidaDaConduta = daConduta !== null && daConduta.kind !== "unread";
  const antesDaFolha = usePergunta(paciente);
  const perguntaDaConduta = usePergunta(paciente);
  // The field follows the shown consultation's day: a day not yet written in
  // shows its stored plan, and a stored plan that changes (another spelling's
  // patient, a store read again) takes the place of text not typed; text
  // typed stays (the patient-change question decides about it).
  const lidoDoDia = mostrada?.plan ?? "";
  const doDia = mostrada ? condutas[mostrada.date] : undefined;
  if (mostrada && (!doDia || doDia.lido !== lidoDoDia)) {
    const digitado = doDia !== undefined && doDia.texto !== doDia.lido;
    setCondutas((c) => ({ ...c, [mostrada.date]: { texto: digitado ? doDia.texto : lidoDoDia, lido: lidoDoDia } }));
  }
  const conduta: TextoDaConduta = doDia ?? { texto: lidoDoDia, lido: lidoDoDia };
  const texto = conduta.texto;
  const setTexto = (mudanca: string | ((t: string) => string)) => {
    if (!dia) return;
    setCondutas((c) => {
      const atual = c[dia] ?? { texto: lidoDoDia, lido: lidoDoDia };
      return { ...c, [dia]: { ...atual, texto: typeof mudanca === "string" ? mudanca : mudanca(atual.texto) } };
    });
  };

  const { dados: modelos } = useComando<Template[]>("modelos_de_conduta", {});
  const evolucao = useComando<SerieDaEvolucao[]>("evolucao_ate", { nome, data: dia });
  const sangue = useComando<SangueDoLaudo | null>("sangue_do_laudo", { nome, data: dia });
  const conferencia = useComando<ItemDaConferencia[]>("conferir_laudo", { nome, data: dia });
  const nota = useComando<string | null>("nota_do_laudo", { nome, data: dia }, { pular: dia === null });
  const historico = useComando<{
    reference: string | null;
    followUpMonths: number | null;
    records: RegistroDaConsulta[];
  }>("ler_historico", { nome });
  // The return the handout counts with: the patient's own, else the plan's,
  // else the settings', else 6 months, as the program reads it.
  const preferencias = useComando<Prefs>("ler_preferencias", {});
  const dasConfiguracoes = preferencias.dados ? (preferencias.dados.followUpMonths ?? 6) : undefined;
  const meses = historico.dados?.followUpMonths ?? null;
  const padrao = daConduta && lidaDaConduta ? daConduta.text : dasConfiguracoes;
  const prazo = prazoDaFolha(meses, daConduta, dasConfiguracoes);
  const discorda = retornoQueDiscorda(meses, daConduta);
  const naoLido = retornoNaoLido(meses, daConduta, dasConfiguracoes);
  const referencia = historico.dados?.reference ?? null;
  const desdeReferencia = useComando<Comparacao | null>("comparar_consultas", {
    nome,
    de: referencia && referencia !== dia ? referencia : null,
    ate: dia,
  });
  // The documents wait while any part of the report is being read again
  // (after a store, or for another day), so that what prints is one reading.
  const emDia = [consultas, evolucao, sangue, nota, historico, desdeReferencia].every((r) => r.emDia);

  const copiarResumo = async () => {
    if (!dia) return;
    const paraQuem = await confirmarPaciente();
    if (paraQuem === null) return;
    invocar<string>("resumo_da_consulta", { nome: paraQuem, data: dia, sexo })
      .then(async (resumo) => {
        if (!resumo) return;
        await copiarTexto(resumo);
        setCopiado(true);
        clearTimeout(relogio.current);
        relogio.current = setTimeout(() => setCopiado(false), DURACAO_DO_AVISO_MS);
      })
      .catch((e: unknown) => setErroDaAcao(mensagemNaSecao(e)));
  };
  const salvarPdf = async (comando: "salvar_laudo_pdf" | "salvar_orientacoes_pdf") => {
    if (!dia) return;
    const paraQuem = await confirmarPaciente();
    if (paraQuem === null) return;
    if (comando === "salvar_orientacoes_pdf" && (discorda || naoLido) && prazo) {
      const sim = await antesDaFolha.perguntar({
        titulo: discorda ? "Fazer a folha com outro retorno que o da conduta?" : "Fazer a folha sem ler o retorno da conduta?",
        texto: discorda ?? naoLido,
        nota: textoDoRetornoNaFolha(retornoDaFolha(dia, prazo, hojeLocal())),
        confirmar: "Fazer a folha assim",
      });
      if (!sim) return;
    }
    invocar<string>(comando, comando === "salvar_laudo_pdf" ? { nome: paraQuem, data: dia, sexo } : { nome: paraQuem, data: dia }).then(
      (caminho) => {
        setUltimoPdf(caminho);
        mostrarNaPasta(caminho).catch(() => {});
      },
      (e: unknown) => setErroDaAcao(mensagemNaSecao(e)),
    );
  };
  const guardarRetorno = (novo: number | null) =>
    void acaoDoRetorno.executar("Intervalo de reavaliação guardado.", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      return invocar("definir_retorno", { nome: paraQuem, meses: novo });
    });
  // The plan typed goes to the day it belongs to, and the stored plan comes
  // back with the consultations read after the store. Today's plan is
  // today's: typed on the last visit's tab that the section opened on
  // (nothing stored today yet), it is stored for today, the visit's own
  // plan kept. An earlier visit's stored plan is replaced, or removed,
  // only once a question has shown it beside the text typed.
  const hoje = hojeLocal();
  const abertaSemEscolha = escolhido !== dia;
  const paraHoje = dia !== null && dia < hoje && abertaSemEscolha;
  const guardarConduta = () => {
    if (!dia || !mostrada) return;
    const guardada = (mostrada.plan ?? "").trim();
    const hojeTemConduta = lista.some((c) => c.date === hoje && (c.plan ?? "").trim() !== "");
    void acaoDaConduta.executar("", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      let para = dia;
      if (texto.trim() === guardada) {
        // Blanks only: the day's own plan, as it was.
      } else if (dia < hoje && guardada !== "") {
        const deHoje = !hojeTemConduta && texto.trim() !== "";
        const resposta = await perguntaDaConduta.perguntarComAlternativa(
          perguntaDeOutraConduta(dia, hoje, guardada, texto, abertaSemEscolha && deHoje, deHoje),
        );
        if (resposta === null) return null;
        const substituir = abertaSemEscolha && deHoje ? resposta === "alternativa" : resposta === "confirmar";
        if (!substituir) para = hoje;
      } else if (paraHoje) {
        para = hoje;
      }
      await invocar("definir_conduta", { nome: paraQuem, data: para, texto });
      if (para === dia) return null;
      // The visit's tab shows its own plan again; today's tab, the one typed.
      setCondutas((c) => ({ ...c, [dia]: { texto: mostrada.plan ?? "", lido: mostrada.plan ?? "" } }));
      setEscolhido(hoje);
      return `Guardada como a conduta de hoje (${formatarDia(hoje)}); a de ${formatarDia(dia)} ficou como estava.`;
    });
  };

  const acoes = mostrada && (
    <div className="acoes">
      <button type="button" className="secundario" disabled={!emDia} onClick={() => void copiarResumo()}>
        {copiado ? "Resumo copiado" : "Copiar resumo para o prontuário"}
      </button>
      <button type="button" className="secundario" disabled={!emDia} onClick={() => void salvarPdf("salvar_laudo_pdf")}>
        Salvar PDF na pasta
      </button>
      <button
        type="button"
        className="secundario"
        disabled={!emDia}
        title="Uma página com a conduta, o retorno e o que trazer, para a paciente levar."
        onClick={() => void salvarPdf("salvar_orientacoes_pdf")}
      >
        Folha da paciente
      </button>
      <button type="button" disabled={!emDia} onClick={() => window.print()}>
        Imprimir ou salvar PDF
      </button>
    </div>
  );

  return (
    <div className="colunas-empilhadas">
      <Painel titulo="Consulta" acao={acoes} largo>
        {erro && <p className="avisos">{erro}</p>}
        {ultimoPdf && <p className="nota">Laudo salvo em {ultimoPdf}</p>}
        {emBranco && <p className="pendente">{SEM_NOME_DO_PACIENTE}</p>}
        {!emBranco && lista.length === 0 && !erro && <p className="pendente">{SEM_CONSULTA}</p>}
        {mostrada && (
          <div className="conduta">
            <label className="campo">
              <span>Conduta desta consulta</span>
              <textarea
                rows={3}
                placeholder="Compressão, drenagem, exercício, medicação, retorno…"
                value={texto}
                {...{ [ATRIBUTO_DO_GUARDADO]: conduta.lido }}
                onChange={(e) => setTexto(e.target.value)}
              />
            </label>
            {paraHoje && (
              <p className="nota conduta-de-hoje">
                Nada guardado hoje ({formatarDia(hoje)}) ainda: uma conduta nova guardada aqui fica como a de hoje, e a
                consulta de {formatarDia(dia)} fica com a sua.
              </p>
            )}
            {modelos && modelos.length > 0 && (
              <div className="modelos-de-conduta">
                {modelos.map((m, i) => (
                  <button
                    key={i}
                    type="button"
                    className="secundario"
                    title={m.text}
                    onClick={() => setTexto((t) => acrescentarModelo(t, m.text))}
                  >
                    {m.name}
                  </button>
                ))}
              </div>
            )}
            <div className="acoes">
              <button
                type="button"
                className="secundario"
                disabled={texto === (mostrada.plan ?? "")}
                onClick={guardarConduta}
              >
                Guardar conduta
              </button>
              <span className="nota">Sai no laudo, no PDF e no resumo do prontuário.</span>
            </div>
            <Aviso estado={acaoDaConduta.estado} />
            {/* The return the handout prints, beside the plan that may name it too. */}
            {historico.dados && (
              <div className="acoes retorno-da-folha">
                <CampoDoRetorno
                  rotulo="Retorno combinado"
                  meses={meses}
                  padrao={padrao}
                  daConduta={lidaDaConduta}
                  aoMudar={guardarRetorno}
                />
                {prazo !== undefined && (
                  <span className="nota">{textoDoRetornoNaFolha(retornoDaFolha(mostrada.date, prazo, hojeLocal()))}</span>
                )}
              </div>
            )}
            {historico.dados && discorda && <p className="avisos retorno-que-discorda">{discorda}</p>}
            {historico.dados && naoLido && <p className="avisos retorno-nao-lido">{naoLido}</p>}
            <Aviso estado={acaoDoRetorno.estado} />
          </div>
        )}
        {antesDaFolha.dialogo}
        {perguntaDaConduta.dialogo}
        {lista.length > 0 && (
          <div className="abas-medidas dias-da-consulta">
            {lista.map((c) => (
              <button
                key={c.date}
                type="button"
                className={c.date === mostrada?.date ? "ativa" : undefined}
                onClick={() => setEscolhido(c.date)}
              >
                {formatarDia(c.date)}
              </button>
            ))}
          </div>
        )}
      </Painel>
      {conferencia.dados && conferencia.dados.length > 0 && (
        <Painel titulo="Antes de imprimir" largo>
          <ul className="conferencia">
            {conferencia.dados.map((item) => (
              <li key={item.key} className={item.severity === "missing" ? "falta" : "recomenda"}>
                <strong>{item.label}</strong> <span className="nota">{item.hint}</span>
              </li>
            ))}
          </ul>
        </Painel>
      )}
      {mostrada && conferencia.dados && conferencia.dados.length === 0 && (
        <p className="nota conferido">Laudo completo: nada pendente.</p>
      )}
      {mostrada && (
        <LaudoDaConsulta
          consulta={mostrada}
          nome={nome}
          cabecalho={cabecalho}
          evolucao={evolucao.dados}
          desdeReferencia={desdeReferencia.dados}
          sangue={sangue.dados}
          registros={historico.dados?.records ?? []}
          nota={nota.dados}
          sexo={sexo}
        />
      )}
    </div>
  );
}
